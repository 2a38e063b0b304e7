/*
 * Converts single colours between linear RGB, sRGB, XYZ, Lab, Luv, LCH and CMYK. XYZ is the hub:
 * RGB to Lab or Luv and back runs through a local XYZ triple, while LCH is derived from Lab and
 * CMYK directly from RGB. The Lab pair treats its RGB as sRGB and applies the transfer curve,
 * whereas the Luv pair uses the linear matrices alone. No state is shared, and each function reads
 * its inputs before it writes, so input and output may be the same array.
 */
#include "imaging/ZkColorUtil.h"

#include <cmath>

#include "imaging/NumericHelpers.h"

namespace ZkColorUtil {

using detail::Clamp01;

namespace {

// sRGB primaries with the D65 white; float samples use these values rounded
// to single precision.
template <class T>
struct Matrices {
    // The middle row sums to 1, so RGB (1, 1, 1) has a Y of 1.
    static constexpr T rgbToXyz[3][3] = {{T(0.412453), T(0.357580), T(0.180423)},
                                         {T(0.212671), T(0.715160), T(0.072169)},
                                         {T(0.019334), T(0.119193), T(0.950227)}};
    static constexpr T xyzToRgb[3][3] = {{T(3.240479), T(-1.537150), T(-0.498535)},
                                         {T(-0.969256), T(1.875991), T(0.041556)},
                                         {T(0.055648), T(-0.204043), T(1.057311)}};
};

// Lab reference white (Y is 1).
template <class T>
constexpr T kWhiteX = T(0.9504492182751);
template <class T>
constexpr T kWhiteZ = T(1.08891664843047);

// The limit between the cube-root curve and the straight line near black. kKappaEpsilon is kKappa
// * kEpsilon, the same limit expressed as a lightness, and has to change with them.
constexpr double kEpsilon = 0.008856;
constexpr double kKappa = 903.3;
constexpr double kKappaEpsilon = 7.9996247999999985;
// The u' and v' of X = Y = Z = 1, for which 4x/d and 9y/d have d = 1 + 15 + 3 = 19. Lab uses
// kWhiteX and kWhiteZ instead.
constexpr double kWhiteU = 0.21052631578947367;  // 4/19
constexpr double kWhiteV = 0.47368421052631576;  // 9/19

// Row i of the matrix times (a, b, c), summed left to right in the type of the
// values (double for the float members of the sRGB decoder).
template <class M, class V>
V Row(M const (&matrix)[3][3], int i, V a, V b, V c) {
    return matrix[i][0] * a + matrix[i][1] * b + matrix[i][2] * c;
}

// Linear light to sRGB, in double for float samples too: 0.5 gives about 0.735. Negative input
// takes the straight line, so pow never sees a negative base, and is then clamped.
double Encode(double linear) {
    double const encoded =
        linear < 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 0.4166666666666667) - 0.055;
    return Clamp01(encoded);
}

// The inverse of Encode, but unclamped: 0.5 gives about 0.214. The limit 0.04045 is about 12.92 *
// 0.0031308, the point where Encode changes branch.
double Decode(double encoded) {
    return encoded > 0.04045 ? std::pow((encoded + 0.055) / 1.055, 2.4) : encoded / 12.92;
}

template <class T>
T LabCurve(T t) {
    // Zero and negative values take the line, which keeps them out of pow; 0 gives 16/116, which
    // XYZtoLab turns into a lightness of 0.
    return t > kEpsilon ? std::pow(t, T(1) / T(3)) : (kKappa * t + 16) / 116;
}

template <class T>
T Cube(T t) {
    return t * t * t;
}

// The linear matrices, clamped; every input is read before any output is written.
template <class T>
void MultiplyClamped(T const (&matrix)[3][3], T const* a, T const* b, T const* c, T* x, T* y,
                     T* z) {
    T const in[3] = {*a, *b, *c};
    T* const out[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) *out[i] = Clamp01(Row(matrix, i, in[0], in[1], in[2]));
}

}  // namespace

template <class T>
void RGBtoXYZ(T const* r, T const* g, T const* b, T* x, T* y, T* z) {
    MultiplyClamped(Matrices<T>::rgbToXyz, r, g, b, x, y, z);
}

template <class T>
void RGBtoXYZ(T const* rgb, T* xyz) {
    RGBtoXYZ(rgb, rgb + 1, rgb + 2, xyz, xyz + 1, xyz + 2);
}

template <class T>
void XYZtoRGB(T const* x, T const* y, T const* z, T* r, T* g, T* b) {
    MultiplyClamped(Matrices<T>::xyzToRgb, x, y, z, r, g, b);
}

template <class T>
void XYZtoRGB(T const* xyz, T* rgb) {
    XYZtoRGB(xyz, xyz + 1, xyz + 2, rgb, rgb + 1, rgb + 2);
}

template <class T>
void sRGBtoXYZ(T const* srgb, T* xyz) {
    double const r = Decode(srgb[0]), g = Decode(srgb[1]), b = Decode(srgb[2]);
    for (int i = 0; i < 3; ++i) {
        xyz[i] = static_cast<T>(Clamp01(Row(Matrices<T>::rgbToXyz, i, r, g, b)));
    }
}

template <class T>
void XYZtosRGB(T const* xyz, T* srgb) {
    T const x = xyz[0], y = xyz[1], z = xyz[2];
    for (int i = 0; i < 3; ++i) {
        srgb[i] = static_cast<T>(Encode(Row(Matrices<T>::xyzToRgb, i, x, y, z)));
    }
}

template <class T>
void XYZtoLab(T const* xyz, T* lab) {
    T const fx = LabCurve(xyz[0] / kWhiteX<T>);
    T const fy = LabCurve(xyz[1]);
    T const fz = LabCurve(xyz[2] / kWhiteZ<T>);
    // A Y of 0.18 gives an fy of about 0.565 and a lightness of about 49.5. Only the lightness is
    // limited; a and b are left as they come.
    T const lightness = 116 * fy - 16;
    lab[0] = lightness < 0 ? T(0) : (lightness > 100 ? T(100) : lightness);
    lab[1] = 500 * (fx - fy);
    lab[2] = 200 * (fy - fz);
}

template <class T>
void LabtoXYZ(T const* lab, T* xyz) {
    T const lightness = lab[0], a = lab[1], b = lab[2];
    T const yr = lightness > kKappaEpsilon ? Cube((lightness + 16) / 116) : lightness / kKappa;
    // On the line kKappa * yr is the lightness again, so both branches give (lightness + 16) / 116
    // but for rounding. For a lightness of 50, fy is about 0.569.
    T const fy = yr > kEpsilon ? (lightness + 16) / 116 : (kKappa * yr + 16) / 116;
    T const fx = a / 500 + fy;
    T const fz = fy - b / 200;
    T const fx3 = Cube(fx), fz3 = Cube(fz);
    // Undoes LabCurve: the cube tells which branch the value came from, and below the limit the
    // line is solved for t. With lightness 50 and a = 25, fx is about 0.619, xr about 0.237 and X
    // about 0.225.
    T const xr = fx3 > kEpsilon ? fx3 : (116 * fx - 16) / kKappa;
    T const zr = fz3 > kEpsilon ? fz3 : (116 * fz - 16) / kKappa;
    // Colours whose XYZ falls outside 0..1 are cut here, so they do not come back the same through
    // XYZtoLab.
    xyz[0] = Clamp01(xr * kWhiteX<T>);
    xyz[1] = Clamp01(yr);
    xyz[2] = Clamp01(zr * kWhiteZ<T>);
}

template <class T>
void RGBtoLab(T const* srgb, T* lab) {
    T xyz[3];
    sRGBtoXYZ(srgb, xyz);
    XYZtoLab(xyz, lab);
}

template <class T>
void LabtoRGB(T const* lab, T* srgb) {
    T xyz[3];
    LabtoXYZ(lab, xyz);
    XYZtosRGB(xyz, srgb);
}

void XYZtoLuv(double const* xyz, double* luv) {
    double const x = xyz[0], y = xyz[1], z = xyz[2];
    double const lightness = y > kEpsilon ? 116 * std::pow(y, 1.0 / 3.0) - 16 : kKappa * y;
    double const d = x + 15 * y + 3 * z;
    luv[0] = lightness;
    // Black has no chromaticity; dividing by d would give 0/0.
    if (d == 0) {
        luv[1] = luv[2] = 0;
        return;
    }
    luv[1] = 13 * lightness * (4 * x / d - kWhiteU);
    luv[2] = 13 * lightness * (9 * y / d - kWhiteV);
}

void LuvtoXYZ(double const* luv, double* xyz) {
    double const lightness = luv[0], u = luv[1], v = luv[2];
    // At lightness 0 the divisions below would be 0/0 for u = v = 0, so black returns early.
    if (lightness == 0) {
        xyz[0] = xyz[1] = xyz[2] = 0;
        return;
    }
    double const y =
        Clamp01(lightness >= kKappaEpsilon ? Cube((lightness + 16) / 116) : lightness / kKappa);
    // Since u + 13 * lightness * kWhiteU is 13 * lightness * u', a equals (4/u' - 1) / 3, which is
    // (5y + z) / x. Hence z = x * a + b with b = -5y.
    double const a = (52 * lightness / (u + 13 * lightness * kWhiteU) - 1) / 3;
    double const b = -5 * y;
    // By the same step for v', d equals x/3 + z. Setting it equal to x * a + b + x/3 gives the x
    // below. For luv (100, 0, 0): y = 1, a = 6, b = -5, d = 4/3, so x = 1 and z = 1.
    double const d = y * (39 * lightness / (v + 13 * lightness * kWhiteV) - 5);
    double const x = Clamp01((d - b) / (a + 1.0 / 3.0));
    xyz[0] = x;
    xyz[1] = y;
    xyz[2] = Clamp01(x * a + b);
}

void RGBtoLuv(double const* rgb, double* luv) {
    double xyz[3];
    RGBtoXYZ(rgb, xyz);
    XYZtoLuv(xyz, luv);
}

void LuvtoRGB(double const* luv, double* rgb) {
    double xyz[3];
    LuvtoXYZ(luv, xyz);
    XYZtoRGB(xyz, rgb);
}

void LabtoLCH(double const* lab, double* lch) {
    double const lightness = lab[0], a = lab[1], b = lab[2];
    lch[0] = lightness;
    lch[1] = std::sqrt(a * a + b * b);
    // The hue is in radians. atan2 gives -pi..pi, while LCHtoLab finds the quadrant by comparing
    // with pi/2, pi and 3pi/2, which needs 0..2pi.
    lch[2] = Positive_Mod(std::atan2(b, a), 6.283185308);
}

void LCHtoLab(double const* lch, double* lab) {
    double const lightness = lch[0], chroma = lch[1], hue = lch[2];
    // The square root below yields only the size of the cosine, so the sign of a comes from the
    // quadrant. The hue must lie in 0..2pi: -1 would pass as the first quadrant and give a
    // positive b.
    double const sign = (hue <= 1.570796327 || hue >= 4.712388981) ? 1.0 : -1.0;
    double const tangent = std::tan(hue);
    // 1 / sqrt(tan^2 + 1) is |cos|. Chroma 10 at hue 2.0 gives a of about -4.16 and b of about
    // 9.09.
    double const a = sign * chroma / std::sqrt(tangent * tangent + 1);
    double const b = std::sqrt(chroma * chroma - a * a);
    lab[0] = lightness;
    lab[1] = a;
    lab[2] = hue > 3.141592654 ? -b : b;
}

void RGBtoCMYK(double const* rgb, double* cmyk) {
    double const r = rgb[0], g = rgb[1], b = rgb[2];
    // Black takes the ink common to all three: RGB (0.2, 0.4, 0.6) gives k = 0.4, then cyan 0.4 /
    // 0.6, magenta 0.2 / 0.6 and yellow 0. Here 1 is full ink, unlike the inverted bytes of
    // ZkColor.
    double const k = std::min({1 - b, 1 - g, 1 - r});
    double const rest = 1 - k;
    // Pure black leaves nothing to divide by, so the other inks are 0.
    if (rest == 0) {
        cmyk[0] = cmyk[1] = cmyk[2] = 0;
    } else {
        cmyk[0] = (1 - r - k) / rest;
        cmyk[1] = (1 - g - k) / rest;
        cmyk[2] = (1 - b - k) / rest;
    }
    cmyk[3] = k;
}

void CMYKtoRGB(double const* cmyk, double* rgb) {
    double const k = cmyk[3];
    double const ink[3] = {cmyk[0], cmyk[1], cmyk[2]};
    for (int i = 0; i < 3; ++i) {
        // Puts the black back into each ink: cyan 2/3 with k = 0.4 gives 0.8, so red is 0.2.
        // Totals outside 0..1 are clamped.
        double const t = (1 - k) * ink[i] + k;
        rgb[i] = t < 0 ? 1.0 : 1 - std::min(1.0, t);
    }
}

// The template bodies are in this source file, so other files can link only to the instances
// listed here; a new template needs its own line.
#define ZK_INSTANTIATE(T)                                                \
    template void RGBtoXYZ<T>(T const*, T*);                             \
    template void RGBtoXYZ<T>(T const*, T const*, T const*, T*, T*, T*); \
    template void XYZtoRGB<T>(T const*, T*);                             \
    template void XYZtoRGB<T>(T const*, T const*, T const*, T*, T*, T*); \
    template void sRGBtoXYZ<T>(T const*, T*);                            \
    template void XYZtosRGB<T>(T const*, T*);                            \
    template void XYZtoLab<T>(T const*, T*);                             \
    template void LabtoXYZ<T>(T const*, T*);                             \
    template void RGBtoLab<T>(T const*, T*);                             \
    template void LabtoRGB<T>(T const*, T*);

ZK_INSTANTIATE(float)
ZK_INSTANTIATE(double)
#undef ZK_INSTANTIATE

}  // namespace ZkColorUtil
