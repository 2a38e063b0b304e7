#pragma once

#include <algorithm>

#include "imaging/Pixel.h"

// Colour-space conversions on plain arrays of float or double, three values
// each (four on the CMYK side), and a few single-pixel colour operations.
//
// RGB is linear and sRGB encoded, both 0..1; every conversion that produces
// XYZ clamps it to 0..1; Lab L is 0..100; LCH hue is in radians; HSB and HSL
// hue is a fraction of a turn. The results are part of every look, so they
// are computed in a fixed order and precision and must not be "simplified".
//
// All conversions read every input before writing, so in and out may be the
// same array; the separate forms take one pointer per value.
namespace ZkColorUtil {

template <class T>
void RGBtoXYZ(T const* rgb, T* xyz);
template <class T>
void RGBtoXYZ(T const* r, T const* g, T const* b, T* x, T* y, T* z);
template <class T>
void XYZtoRGB(T const* xyz, T* rgb);
template <class T>
void XYZtoRGB(T const* x, T const* y, T const* z, T* r, T* g, T* b);

// For float samples sRGBtoXYZ decodes and multiplies in double, and XYZtosRGB
// multiplies in float and encodes in double; both round each result once.
template <class T>
void sRGBtoXYZ(T const* srgb, T* xyz);
template <class T>
void XYZtosRGB(T const* xyz, T* srgb);

template <class T>
void XYZtoLab(T const* xyz, T* lab);
template <class T>
void LabtoXYZ(T const* lab, T* xyz);
// Through sRGB.
template <class T>
void RGBtoLab(T const* srgb, T* lab);
template <class T>
void LabtoRGB(T const* lab, T* srgb);

// Black has no chromaticity: XYZtoLuv gives u = v = 0 for it, and LuvtoXYZ
// gives black for L = 0.
void XYZtoLuv(double const* xyz, double* luv);
void LuvtoXYZ(double const* luv, double* xyz);
// Through linear RGB.
void RGBtoLuv(double const* rgb, double* luv);
void LuvtoRGB(double const* luv, double* rgb);

void LabtoLCH(double const* lab, double* lch);
void LCHtoLab(double const* lch, double* lab);

// Four ink values, 1 is full ink. Black gives no coloured ink and full black.
void RGBtoCMYK(double const* rgb, double* cmyk);
void CMYKtoRGB(double const* cmyk, double* rgb);

template <class T>
void RGBtoHSB(T const* rgb, T* hsb);
template <class T>
void RGBtoHSB(T const* r, T const* g, T const* b, T* h, T* s, T* v);
// A hue above 1, or of -1/6 or less, leaves the outputs as they were.
template <class T>
void HSBtoRGB(T const* hsb, T* rgb);
template <class T>
void HSBtoRGB(T const* h, T const* s, T const* v, T* r, T* g, T* b);

template <class T>
void RGBtoHSL(T const* rgb, T* hsl);
template <class T>
void HSLtoRGB(T const* hsl, T* rgb);
// One channel of HSLtoRGB.
template <class T>
T RGBValue(T m1, T m2, T hue);

// Pixel operations for 8-bit and 16-bit pixels (full scale 255 and 32768).
template <class T>
void ForceOpaque(Pixel<T>& pixel);
// Scales the colour by factor 0..1 in integers: RGB and the CMYK inks all
// channels, Lab its lightness only, Gray its one channel; alpha stays.
template <class T>
void DarkenFramebuffer(Pixel<T>& pixel, double factor);
// Members of the pixel-operation set that leave their pixels as they are:
// greying and converting between pixels are done by the image operations.
// GrayFramebuffer exists for 8-bit and 16-bit pixels, ConvertColor for
// double and 8-bit pixels.
template <class T>
void GrayFramebuffer(Pixel<T>& pixel, T gray);
template <class T>
void ConvertColor(Pixel<T> const& in, Pixel<T>& out);

// On the 0..255 scale; each pixel uses its own layout and alpha is not written.
void InvertPixel(Pixel<double> const& in, Pixel<double>& out);
// Black on a light colour, white on a dark one (Rec. 601 luma against 127).
void NoticeableContrast(Pixel<double> const& in, Pixel<double>& out);

// ---- The hue conversions run per pixel in the film grain: defined here so
// that callers can inline them.

namespace detail {

// Hue as a fraction of a turn from the channels, their maximum and spread.
template <class T>
T Hue(T r, T g, T b, T max, T delta) {
    T hue;
    if (r == max) {
        hue = (g - b) / delta;
    } else if (g == max) {
        hue = (b - r) / delta + 2;
    } else {
        hue = (r - g) / delta + 4;
    }
    hue = hue / 6;
    if (hue < 0) hue += 1;
    return hue;
}

template <class T>
T Clamp01(T v) {
    return v < 0 ? T(0) : (v > 1 ? T(1) : v);
}

}  // namespace detail

template <class T>
void RGBtoHSB(T const* r, T const* g, T const* b, T* h, T* s, T* v) {
    T const red = *r, green = *g, blue = *b;
    T const max = std::max({red, green, blue});
    T const min = std::min({red, green, blue});
    T const delta = max - min;
    // The thresholds are compared in double also for float samples.
    *v = max;
    *s = static_cast<double>(max) > 1e-7 ? delta / max : T(0);
    *h = static_cast<double>(delta) < 1e-7 ? T(0) : detail::Hue(red, green, blue, max, delta);
}

template <class T>
void RGBtoHSB(T const* rgb, T* hsb) {
    T const in[3] = {rgb[0], rgb[1], rgb[2]};
    RGBtoHSB(in, in + 1, in + 2, hsb, hsb + 1, hsb + 2);
}

template <class T>
void HSBtoRGB(T const* h, T const* s, T const* v, T* r, T* g, T* b) {
    T const hue = *h, sat = *s, val = *v;
    int sector = 0;
    T f = 0;
    if (hue != 1) {
        // The sector is taken from a double product also for float samples;
        // the range test keeps the truncation defined for any hue.
        double const six = 6.0 * hue;
        if (!(six > -1.0 && six < 6.0)) return;
        sector = static_cast<int>(six);
        f = 6 * hue - sector;
    }
    T const p = (1 - sat) * val;
    T const q = (1 - f * sat) * val;
    T const t = (1 - sat * (1 - f)) * val;
    T const rgb[6][3] = {{val, t, p}, {q, val, p}, {p, val, t},
                         {p, q, val}, {t, p, val}, {val, p, q}};
    *r = rgb[sector][0];
    *g = rgb[sector][1];
    *b = rgb[sector][2];
}

template <class T>
void HSBtoRGB(T const* hsb, T* rgb) {
    HSBtoRGB(hsb, hsb + 1, hsb + 2, rgb, rgb + 1, rgb + 2);
}

template <class T>
void RGBtoHSL(T const* rgb, T* hsl) {
    T const r = rgb[0], g = rgb[1], b = rgb[2];
    T const max = std::max({r, g, b});
    T const min = std::min({r, g, b});
    T const delta = max - min;
    T const lightness = detail::Clamp01((max + min) / 2);
    T hue = 0, saturation = 0;
    if (!(delta < 1e-7)) {
        saturation = lightness < 0.5 ? delta / (max + min) : delta / (2 - max - min);
        saturation = detail::Clamp01(saturation);
        hue = detail::Clamp01(detail::Hue(r, g, b, max, delta));
    }
    hsl[0] = hue;
    hsl[1] = saturation;
    hsl[2] = lightness;
}

template <class T>
T RGBValue(T m1, T m2, T hue) {
    if (hue < 0) hue += 1;
    if (hue > 1) hue -= 1;
    if (6 * hue < 1) return m1 + (m2 - m1) * (6 * hue);
    if (2 * hue < 1) return m2;
    if (3 * hue < 2) return m1 + (m2 - m1) * (T(0.6666666666666666) - hue) * 6;
    return m1;
}

template <class T>
void HSLtoRGB(T const* hsl, T* rgb) {
    T const h = hsl[0], s = hsl[1], l = hsl[2];
    if (s < 1e-7) {
        rgb[0] = rgb[1] = rgb[2] = l;
        return;
    }
    T const third = T(0.3333333333333333);
    T const m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    T const m1 = 2 * l - m2;
    rgb[0] = detail::Clamp01(RGBValue(m1, m2, h + third));
    rgb[1] = detail::Clamp01(RGBValue(m1, m2, h));
    rgb[2] = detail::Clamp01(RGBValue(m1, m2, h - third));
}

}  // namespace ZkColorUtil
