/*
 * Checks the ZkColorUtil conversions and its operations on single pixels. Conversions face tables
 * of reference values, then random colours that go to another space and back, and several run with
 * the output written over the input. A shared helper puts table cases through both the array form
 * and the separate-pointer form, while typed suites repeat their tests per precision or sample
 * size. The random colours come from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>

#include "imaging/PseudoRandomSequence.h"
#include "imaging/ZkColorUtil.h"

namespace {

using namespace ZkColorUtil;

template <class T>
struct Triple {
    T v[3];
};

// Compares with no tolerance, so an expected value has to be the very number the conversion
// computes in T. A NaN channel fails, as NaN equals nothing.
template <class T>
void ExpectExactly(T const* actual, Triple<T> const& expected, char const* what) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(actual[k], expected.v[k]) << what << " channel " << k;
}

// Checks both argument forms of a conversion against a table.
template <class T, class Case>
void CheckBothForms(Case const* begin, Case const* end, void (*array)(T const*, T*),
                    void (*separate)(T const*, T const*, T const*, T*, T*, T*)) {
    for (Case const* c = begin; c != end; ++c) {
        T out[3];
        array(c->in.v, out);
        ExpectExactly(out, c->out, "array");
        separate(&c->in.v[0], &c->in.v[1], &c->in.v[2], &out[0], &out[1], &out[2]);
        ExpectExactly(out, c->out, "separate");
    }
}

template <class T>
struct ConversionCase {
    Triple<T> in, out;
};

// Looks at the first three elements whatever the array's length, so the four-element CMYK
// round-trip buffer can be passed too.
template <class T>
void ExpectNear(T const* actual, T const* expected, double tolerance, char const* what) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << k;
}

// Colours spread over the cube, drawn the same way on every run.
template <class T>
Triple<T> RandomColour(PseudoRandomSequence& random, double lo = 0, double hi = 1) {
    // Braced initialisers are evaluated left to right, so the draws land in channel order; as
    // function arguments their order would be unspecified.
    return {{T(random.Random_Double(lo, hi)), T(random.Random_Double(lo, hi)),
             T(random.Random_Double(lo, hi))}};
}

// The two matrices are inverse only to their six digits.
constexpr double kMatrixRoundTrip = 2e-5;

template <class T>
class ColorUtilBothPrecisions : public testing::Test {
protected:
    static constexpr double kRoundTrip = std::is_same_v<T, float> ? 2e-5 : 1e-10;
};
using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(ColorUtilBothPrecisions, Precisions);

TYPED_TEST(ColorUtilBothPrecisions, HSBtoRGBReferenceValues) {
    using T = TypeParam;
    // Hue is a fraction of a turn: 0 and 1 are both red, 1/3 is green, 2/3 is blue. Hue 0.5 at
    // saturation 0.5 is cyan with red raised to 1 - 0.5 = 0.5. At saturation 0 the hue has no
    // effect.
    ConversionCase<T> const cases[] = {
        {{{0, 1, 1}}, {{1, 0, 0}}},
        {{{1, 1, 1}}, {{1, 0, 0}}},
        {{{T(1) / T(3), 1, 1}}, {{0, 1, 0}}},
        {{{T(0.5), T(0.5), 1}}, {{T(0.5), 1, 1}}},
        {{{T(2) / T(3), 1, T(0.5)}}, {{0, 0, T(0.5)}}},
        {{{T(0.25), 0, T(0.75)}}, {{T(0.75), T(0.75), T(0.75)}}},
    };
    // HSBtoRGB<T> names an overload set; the parameter types of CheckBothForms pick the array form
    // first and the six-pointer form second.
    CheckBothForms<T>(std::begin(cases), std::end(cases), HSBtoRGB<T>, HSBtoRGB<T>);
}

TYPED_TEST(ColorUtilBothPrecisions, HSBtoRGBOutsideTheSectorsWritesNothing) {
    using T = TypeParam;
    // In sixths of a turn 1.2 is 7.2 and -1/6 is -1, both beyond the sectors, while hue 1 is still
    // accepted as red. Converting 1e30 or NaN to int would be undefined behaviour.
    T const hues[] = {T(1.2), T(-1) / T(6), T(-3), T(1e30), std::numeric_limits<T>::quiet_NaN()};
    for (T hue : hues) {
        T const hsb[3] = {hue, 1, 1};
        T rgb[3] = {7, 8, 9};
        HSBtoRGB(hsb, rgb);
        ExpectExactly(rgb, Triple<T>{{7, 8, 9}}, "unchanged");
    }
    // Just above -1/6 the hue still falls in the red sector.
    T const hsb[3] = {T(-0.1), 1, 1};
    T rgb[3] = {7, 8, 9};
    HSBtoRGB(hsb, rgb);
    EXPECT_EQ(rgb[0], 1);
    EXPECT_EQ(rgb[2], 0);
}

TYPED_TEST(ColorUtilBothPrecisions, RGBtoHSBReferenceValues) {
    using T = TypeParam;
    // Hues are quotients in T because the comparison is exact and a rounded decimal would miss.
    // Grey and black have no hue and must report 0; for black, (max - min) / max would also be 0 /
    // 0.
    ConversionCase<T> const cases[] = {
        {{{1, 0, 1}}, {{T(5) / T(6), 1, 1}}}, {{{T(0.5), T(0.5), T(0.5)}}, {{0, 0, T(0.5)}}},
        {{{0, 0, 0}}, {{0, 0, 0}}},           {{{1, 0, 0}}, {{0, 1, 1}}},
        {{{0, 0, 1}}, {{T(4) / T(6), 1, 1}}}, {{{0, T(0.5), 0}}, {{T(2) / T(6), 1, T(0.5)}}},
    };
    CheckBothForms<T>(std::begin(cases), std::end(cases), RGBtoHSB<T>, RGBtoHSB<T>);
}

// The float member compares with 1e-7 in double: the float nearest 1e-7 lies
// above it, so a channel of that value is saturated, not grey.
TEST(ColorUtil, RGBtoHSBFloatComparesTheThresholdInDouble) {
    float const rgb[3] = {1e-7f, 0, 0};
    float hsb[3];
    RGBtoHSB(rgb, hsb);
    EXPECT_EQ(hsb[1], 1.0f);
    EXPECT_EQ(hsb[2], 1e-7f);
}

// The warming and cooling colours of the colour-film vocabulary.
TEST(ColorUtil, HSBtoRGBDoubleGivesTheTemperatureColours) {
    struct {
        double hue;
        int rgb[3];
    } const cases[] = {{0.097, {255, 228, 191}}, {0.531, {191, 243, 255}}};
    for (auto const& c : cases) {
        double const hsb[3] = {c.hue, 0.25, 1.0};
        double rgb[3];
        HSBtoRGB(hsb, rgb);
        for (int k = 0; k < 3; ++k) {
            // The cast truncates. Hue 0.097 is 0.582 of the first sector, so green is 1 - 0.25 *
            // (1 - 0.582) = 0.8955, which scales to 228.35 and becomes 228.
            EXPECT_EQ(static_cast<int>(std::min(std::max(rgb[k], 0.0), 1.0) * 255.0), c.rgb[k]);
        }
    }
}

TYPED_TEST(ColorUtilBothPrecisions, HueConversionsRoundTripAndWorkInPlace) {
    using T = TypeParam;
    PseudoRandomSequence random(11);
    for (int i = 0; i < 2000; ++i) {
        Triple<T> const rgb = RandomColour<T>(random);
        T hsb[3], back[3];
        RGBtoHSB(rgb.v, hsb);
        HSBtoRGB(hsb, back);
        ExpectNear(back, rgb.v, this->kRoundTrip, "HSB");

        T hsl[3];
        RGBtoHSL(rgb.v, hsl);
        HSLtoRGB(hsl, back);
        ExpectNear(back, rgb.v, this->kRoundTrip, "HSL");

        T inPlace[3] = {rgb.v[0], rgb.v[1], rgb.v[2]};
        // Input and output are the same array, so the conversion must read what it needs before it
        // overwrites a channel.
        RGBtoHSB(inPlace, inPlace);
        ExpectExactly(inPlace, Triple<T>{{hsb[0], hsb[1], hsb[2]}}, "in place HSB");
        RGBtoHSL(rgb.v, inPlace);
        HSLtoRGB(inPlace, inPlace);
        HSLtoRGB(hsl, back);
        ExpectExactly(inPlace, Triple<T>{{back[0], back[1], back[2]}}, "in place HSL");
    }
}

TYPED_TEST(ColorUtilBothPrecisions, HSLReferenceValues) {
    using T = TypeParam;
    struct Case {
        Triple<T> rgb, hsl;
    };
    // Lightness is (max + min) / 2, so {1, 0.5, 0.5} has 0.75. Its saturation is 0.5 / (2 - 1.5) =
    // 1, because above lightness 0.5 the divisor is 2 - max - min.
    Case const cases[] = {
        {{{1, 0, 0}}, {{0, 1, T(0.5)}}},
        {{{T(0.5), T(0.5), T(0.5)}}, {{0, 0, T(0.5)}}},
        {{{0, 0, T(0.5)}}, {{T(4) / T(6), 1, T(0.25)}}},
        {{{1, T(0.5), T(0.5)}}, {{0, 1, T(0.75)}}},
    };
    for (Case const& c : cases) {
        T hsl[3];
        RGBtoHSL(c.rgb.v, hsl);
        ExpectExactly(hsl, c.hsl, "RGBtoHSL");
    }
    T const grey[3] = {T(0.3), 0, T(0.6)};
    T rgb[3];
    HSLtoRGB(grey, rgb);
    ExpectExactly(rgb, Triple<T>{{T(0.6), T(0.6), T(0.6)}}, "no saturation");
    // The arguments are the low level, the high level and a hue in turns. On the usual HSL ramp
    // 0.3 lies on the high plateau from 1/6 to 1/2, and 0.9 lies past 2/3, where the low level
    // holds.
    EXPECT_EQ(RGBValue(T(0.25), T(0.75), T(-0.7)), T(0.75));  // wraps to 0.3
    EXPECT_EQ(RGBValue(T(0.25), T(0.75), T(0.9)), T(0.25));
}

TEST(ColorUtil, CMYKReferenceValues) {
    // A channel is (1 - ink) * (1 - black): 0.5 ink with 0.5 black gives 0.25, and no ink with
    // that black gives 0.5.
    struct {
        double cmyk[4];
        double rgb[3];
    } const cases[] = {
        {{0, 0, 0, 0}, {1, 1, 1}},
        {{0.5, 0, 0, 0.5}, {0.25, 0.5, 0.5}},
        {{0.3, 0.9, 0.1, 1}, {0, 0, 0}},
        {{-4, 0, 2, 0}, {1, 1, 0}},  // negative ink gives full channel, ink above 1 none
    };
    for (auto const& c : cases) {
        double rgb[3];
        CMYKtoRGB(c.cmyk, rgb);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb[k], c.rgb[k]);
    }
    double const black[3] = {0, 0, 0};
    // Filled with 9 so that an unwritten channel shows. For black, dividing by 1 - k would be 0 /
    // 0, so the inks must come out as plain zeros.
    double cmyk[4] = {9, 9, 9, 9};
    RGBtoCMYK(black, cmyk);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cmyk[k], k == 3 ? 1.0 : 0.0);

    PseudoRandomSequence random(5);
    for (int i = 0; i < 1000; ++i) {
        Triple<double> const colour = RandomColour<double>(random);
        double ink[4], back[4];
        RGBtoCMYK(colour.v, ink);
        CMYKtoRGB(ink, back);
        ExpectNear(back, colour.v, 1e-12, "CMYK");
        // RGBtoCMYK reads three values and writes four, so the shared buffer needs a spare fourth
        // element.
        double inPlace[4] = {colour.v[0], colour.v[1], colour.v[2], 0};
        RGBtoCMYK(inPlace, inPlace);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(inPlace[k], ink[k]) << "in place";
    }
}

TEST(ColorUtil, SRGBTransferCurve) {
    // An X whose linear red is exactly 0.5.
    double const xyz[3] = {0x1.3c00aea7eb7c6p-3, 0, 0};
    double srgb[3];
    // Linear 0.5 encodes as 1.055 * 0.5^(1/2.4) - 0.055, about 0.73536. A fractional power of the
    // negative green would be NaN, which the expected 0 rules out.
    XYZtosRGB(xyz, srgb);
    EXPECT_EQ(srgb[0], 0.7353569830524495);
    EXPECT_EQ(srgb[1], 0.0);  // negative linear green

    // The straight segment reaches up to and including 0.04045.
    double const threshold[3] = {0.04045, 0, 0};
    sRGBtoXYZ(threshold, srgb);
    EXPECT_EQ(srgb[0], 0.412453 * (0.04045 / 12.92));
    // The next double above the threshold must take the power curve. Both branches give about
    // 0.0031308 here, so it takes exact equality to tell them apart.
    double const above[3] = {std::nextafter(0.04045, 1.0), 0, 0};
    double aboveXyz[3];
    sRGBtoXYZ(above, aboveXyz);
    EXPECT_EQ(aboveXyz[0], 0.412453 * std::pow((above[0] + 0.055) / 1.055, 2.4));
}

TYPED_TEST(ColorUtilBothPrecisions, SRGBAndLabRoundTrip) {
    using T = TypeParam;
    PseudoRandomSequence random(3);
    for (int i = 0; i < 1000; ++i) {
        // Colours whose XYZ stays inside the unit cube, which the way back needs.
        Triple<T> const srgb = RandomColour<T>(random, 0.05, 0.9);
        T xyz[3], back[3];
        sRGBtoXYZ(srgb.v, xyz);
        XYZtosRGB(xyz, back);
        ExpectNear(back, srgb.v, kMatrixRoundTrip, "sRGB");

        T lab[3];
        RGBtoLab(srgb.v, lab);
        LabtoRGB(lab, back);
        ExpectNear(back, srgb.v, kMatrixRoundTrip, "Lab");

        T inPlace[3] = {srgb.v[0], srgb.v[1], srgb.v[2]};
        RGBtoLab(inPlace, inPlace);
        ExpectExactly(inPlace, Triple<T>{{lab[0], lab[1], lab[2]}}, "in place Lab");
    }
}

TYPED_TEST(ColorUtilBothPrecisions, WhiteInLabHasItsZClamped) {
    using T = TypeParam;
    T const white[3] = {1, 1, 1};
    T lab[3];
    RGBtoLab(white, lab);
    EXPECT_EQ(lab[0], T(100));
    EXPECT_NEAR(lab[1], 0.0012, 0.0001);
    // b is 200 * (f(Y) - f(Z)) with f(Y) = 1. Cutting Z to 1 lowers f(Z) to about 0.972, which
    // gives 5.6 where an unclamped white would be near 0.
    EXPECT_NEAR(lab[2], 5.599, 0.001);
    T const black[3] = {0, 0, 0};
    RGBtoLab(black, lab);
    T const zero[3] = {0, 0, 0};
    ExpectNear(lab, zero, 1e-5, "black");
}

TYPED_TEST(ColorUtilBothPrecisions, LinearMatricesClamp) {
    using T = TypeParam;
    T const white[3] = {1, 1, 1};
    T xyz[3];
    RGBtoXYZ(white, xyz);
    EXPECT_NEAR(xyz[0], 0.950456, 1e-6);
    EXPECT_EQ(xyz[2], T(1));  // 1.088754 clamped
    T const pureX[3] = {1, 0, 0};
    T rgb[3];
    XYZtoRGB(&pureX[0], &pureX[1], &pureX[2], &rgb[0], &rgb[1], &rgb[2]);
    // A lone X of 1 picks out the first matrix column: red, above 3, is cut to 1, negative green
    // is raised to 0 and blue passes unchanged.
    ExpectExactly(rgb, Triple<T>{{1, 0, T(0.055648)}}, "XYZ to RGB");
}

TEST(ColorUtil, LCHReferenceValues) {
    double const cases[][3] = {{50, 0, -1}, {50, 0, 0}, {20, 3, 4}, {70, -3, 4}, {10, -3, -4}};
    // Negative angles come up by the modulus 6.283185308, a little above 2 pi.
    double const expected[][3] = {{50, 1, 6.283185308 - std::atan2(1.0, 0.0)},
                                  {50, 0, 0},
                                  {20, 5, std::atan2(4.0, 3.0)},
                                  {70, 5, std::atan2(4.0, -3.0)},
                                  {10, 5, std::atan2(-4.0, -3.0) + 6.283185308}};
    // The two tables are paired by index, so a new row needs a partner in the other one and a
    // higher bound here.
    for (int i = 0; i < 5; ++i) {
        double lch[3], lab[3];
        LabtoLCH(cases[i], lch);
        EXPECT_EQ(lch[0], expected[i][0]);
        EXPECT_DOUBLE_EQ(lch[1], expected[i][1]);
        EXPECT_NEAR(lch[2], expected[i][2], 1e-12);
        EXPECT_GE(lch[2], 0.0);
        EXPECT_LT(lch[2], 6.283185308);
        LCHtoLab(lch, lab);
        // The modulus exceeds 2 pi by about 8e-10, so a wrapped angle returns slightly turned. At
        // chroma 5 that moves a and b by up to 4e-9, within the tolerance.
        ExpectNear(lab, cases[i], 1e-8, "LCH back");
    }
}

TEST(ColorUtil, LuvRoundTripAndBlack) {
    PseudoRandomSequence random(9);
    for (int i = 0; i < 1000; ++i) {
        // At 0.9 in every channel Z is 0.9 * 1.088754 = 0.98, still under the clamp at 1, which
        // would lose what the way back needs.
        Triple<double> const rgb = RandomColour<double>(random, 0.02, 0.9);
        double luv[3], back[3];
        RGBtoLuv(rgb.v, luv);
        LuvtoRGB(luv, back);
        ExpectNear(back, rgb.v, kMatrixRoundTrip, "Luv");
    }
    double const black[3] = {0, 0, 0};
    double luv[3] = {9, 9, 9}, xyz[3] = {9, 9, 9};
    // Black makes the chromaticity divisor X + 15Y + 3Z zero, so the expected zeros rule out a
    // NaN.
    XYZtoLuv(black, luv);
    ExpectExactly(luv, Triple<double>{{0, 0, 0}}, "black to Luv");
    double const darkLuv[3] = {0, 5, -5};
    // The way back divides u and v by 13 * L, which is 0 here; the result must be black even
    // though u and v are set.
    LuvtoXYZ(darkLuv, xyz);
    ExpectExactly(xyz, Triple<double>{{0, 0, 0}}, "L = 0 to XYZ");
}

// Worked out from the conversion constants by hand, not by this code: the
// clamped linear RGB matrix, the white point 4/19, 9/19 and both lightness
// segments (the last colour and the second Luv value are below the threshold).
// White's Z clamps to 1, so it keeps a little chroma.
TEST(ColorUtil, LuvReferenceValues) {
    struct Case {
        double rgb[3];
        double luv[3];
    };
    // For white, X = 0.950456 and Y = Z = 1, so the divisor is 18.950456 and u' = 4 * 0.950456 /
    // 18.950456 = 0.200619. Then u = 13 * 100 * (0.200619 - 4/19), about -12.88.
    Case const toLuv[] = {{{1, 1, 1}, {100.0000000000, -12.8793412398, 1.6099176550}},
                          {{0.5, 0.2, 0.1}, {57.7114133796, 37.9959477444, 27.0620968991}},
                          {{0.1, 0.6, 0.3}, {74.3183970528, -61.9200937470, 27.1690637889}},
                          {{0.05, 0.05, 0.9}, {39.8058602537, -15.6582387111, -128.7843607589}},
                          {{0.005, 0.004, 0.003}, {3.7401154566, 0.0307393596, 0.6798974996}}};
    for (Case const& c : toLuv) {
        double luv[3];
        RGBtoLuv(c.rgb, luv);
        ExpectNear(luv, c.luv, 1e-8, "RGB to Luv");
    }
    // The first two rows share u/L and v/L, hence their chromaticity, so their RGB differs by the
    // ratio of Y alone: (66/116)^3 = 0.18419 against 5/903.3 = 0.005535, about 33.3.
    Case const toRgb[] = {{{0.3284690163, 0.1310258500, 0.2858046230}, {50, 20, -30}},
                          {{0.0098713049, 0.0039376503, 0.0085891345}, {5, 2, -3}},
                          {{0.2241076932, 0.4956919004, 0.0739101595}, {70, -40, 60}}};
    for (Case const& c : toRgb) {
        double rgb[3];
        LuvtoRGB(c.luv, rgb);
        ExpectNear(rgb, c.rgb, 1e-9, "Luv to RGB");
    }
}

template <class T>
class PixelOperations : public testing::Test {};
using PixelSamples = testing::Types<unsigned char, unsigned short>;
TYPED_TEST_SUITE(PixelOperations, PixelSamples);

TYPED_TEST(PixelOperations, ForceOpaqueSetsOnlyAnExistingAlpha) {
    using T = TypeParam;
    // Opaque is 32768 in 16-bit samples, not the type's maximum of 65535.
    T const full = sizeof(T) == 1 ? 255 : 32768;
    // The last layout argument places the alpha: 1 puts it after the colours, at index 3 here, and
    // 0 puts it at index 0.
    Pixel<T> last(PixelOrganization(kColorSpaceRGB, 3, true, 1, 1));
    std::fill(last.store, last.store + 6, T(1));
    ForceOpaque(last);
    EXPECT_EQ(last.values[3], full);
    EXPECT_EQ(last.values[0], T(1));
    Pixel<T> first(PixelOrganization(kColorSpaceRGB, 3, true, 1, 0));
    std::fill(first.store, first.store + 6, T(1));
    ForceOpaque(first);
    EXPECT_EQ(first.values[0], full);
    EXPECT_EQ(first.values[3], T(1));
    Pixel<T> none(PixelOrganization(kColorSpaceRGB, 3, false));
    std::fill(none.store, none.store + 6, T(1));
    ForceOpaque(none);
    for (T v : none.store) EXPECT_EQ(v, T(1));
}

TYPED_TEST(PixelOperations, DarkenScalesTheChannelsOfTheSpace) {
    using T = TypeParam;
    struct Case {
        PixelOrganization layout;
        int changed;  // how many colour channels darken
    };
    Case const cases[] = {
        {PixelOrganization(kColorSpaceRGB, 3, true, 1, 0), 3},
        {PixelOrganization(kColorSpaceCMYK, 4, true, 1, 1), 4},
        {PixelOrganization(kColorSpaceLab, 3, false), 1},
        {PixelOrganization(kColorSpaceGray, 1, true, 1, 1), 1},
        {PixelOrganization(kColorSpaceHSB, 3, false), 3},
    };
    for (Case const& c : cases) {
        Pixel<T> pixel(c.layout);
        T const start[6] = {200, 100, 1, 200, 100, 1};
        std::copy(start, start + 6, pixel.store);
        DarkenFramebuffer(pixel, 0.5);
        // f = 128 of 255 (200 -> 100, 100 -> 50, 1 -> 0), or 16384 of 32768.
        for (int k = 0; k < c.layout.colorChannels; ++k) {
            // ColorIndex turns a colour channel into its position in the pixel. With the alpha
            // first, channel 0 sits at index 1, so it starts at 100 and ends at 50.
            T const before = start[c.layout.ColorIndex(k)];
            T const darker = before == 200 ? 100 : (before == 100 ? 50 : 0);
            T const expected = k < c.changed ? darker : before;
            EXPECT_EQ(pixel.Color(k), expected) << c.layout.colorSpace << " channel " << k;
        }
        if (c.layout.hasAlpha) {
            EXPECT_EQ(pixel.Alpha(), start[c.layout.AlphaIndex()]);
        }
    }
}

TEST(ColorUtil, InvertAndContrastUseEachPixelsLayout) {
    // The input has its alpha first and the output has it last, so pairing samples by raw index
    // would mix alpha into the colours.
    Pixel<double> in(PixelOrganization(kColorSpaceRGB, 3, true, 1, 0));
    double const samples[4] = {0.5, 10, 200, -5};
    std::copy(samples, samples + 4, in.store);
    Pixel<double> out(PixelOrganization(kColorSpaceRGB, 3, true, 1, 1));
    out.values[3] = 0.25;
    InvertPixel(in, out);
    // The inverse is 255 minus the sample with no clamp, so -5 gives 260. The output's own alpha
    // stays as it was set.
    EXPECT_EQ(out.values[0], 245.0);
    EXPECT_EQ(out.values[1], 55.0);
    EXPECT_EQ(out.values[2], 260.0);
    EXPECT_EQ(out.values[3], 0.25);

    NoticeableContrast(in, out);  // dark: white
    EXPECT_EQ(out.values[0] + out.values[1] + out.values[2], 3 * 255.0);
    std::fill(in.store + 1, in.store + 4, 200.0);
    NoticeableContrast(in, out);  // light: black
    EXPECT_EQ(out.values[0] + out.values[1] + out.values[2], 0.0);
    EXPECT_EQ(out.values[3], 0.25);
}

}  // namespace
