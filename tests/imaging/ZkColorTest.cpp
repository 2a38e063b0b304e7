/*
 * Tests how a colour of four short components converts between spaces, writes itself into pixels,
 * and is compared, clamped and turned into percentages. Conversions between spaces go through
 * ZkColor::fnConvertColor, a static function pointer. One fixture points it at a fake that records
 * its calls, the other sets it to null, and both put the old pointer back after each test. The
 * ZkColorValue tests use neither fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/ZkColor.h"
#include "imaging/ZkColorTestSupport.h"

namespace {

using velmo::test::MakeColor;

// A conversion hook the tests steer: the same space is copied, like the
// host's; any other pair writes `result` when one is set and nothing otherwise.
struct FakeHost {
    // The hook is a plain function pointer and receives no object, so its settings and record have
    // to be static and outlast a test. SetUp resets them except `lastTarget`, which means
    // something only after a call.
    static inline int calls = 0;
    static inline ColorSpace lastTarget = kColorSpaceRGB;
    static inline bool writes = true;
    static inline short result[4] = {};

    static void Convert(ColorSpace from, short const* in, ColorSpace to, short* out) {
        ++calls;
        lastTarget = to;
        // The copy ignores both `writes` and `result`. With `writes` off, any other pair leaves
        // `out` as the caller prepared it, which reveals whether the caller cleared it first.
        if (from == to) {
            std::copy(in, in + 4, out);
        } else if (writes) {
            std::copy(result, result + 4, out);
        }
    }
};

class ZkColorConversion : public testing::Test {
protected:
    void SetUp() override {
        saved = ZkColor::fnConvertColor;
        ZkColor::fnConvertColor = &FakeHost::Convert;
        FakeHost::calls = 0;
        FakeHost::writes = true;
        // The values show narrowing to a byte: 300 = 256 + 44 becomes 44, -1 becomes 255 and 128
        // stays. The 7 turns up only where a fourth component is passed on.
        SetResult(300, -1, 128, 7);
    }
    void TearDown() override { ZkColor::fnConvertColor = saved; }

    static void SetResult(short c0, short c1, short c2, short c3) {
        short const values[4] = {c0, c1, c2, c3};
        std::copy(values, values + 4, FakeHost::result);
    }

    ZkColor::ConvertColorFunction saved = nullptr;
    // Its space is not RGB, so a conversion to RGB yields FakeHost::result and never these
    // components.
    ZkColor const hsb = MakeColor(kColorSpaceHSB, 1, 2, 3, 4);
};

TEST_F(ZkColorConversion, GetRGBTakesTheLowByteOfEachConvertedComponent) {
    unsigned char r, g, b;
    hsb.GetRGB(&r, &g, &b);
    EXPECT_EQ(FakeHost::lastTarget, kColorSpaceRGB);
    EXPECT_EQ(r, 44);   // 300
    EXPECT_EQ(g, 255);  // -1
    EXPECT_EQ(b, 128);

    unsigned char bytes[3];
    hsb.GetRGB(bytes);
    EXPECT_EQ(bytes[0], 44);
    float unit[3];
    hsb.GetRGB(unit);
    // The component is cut to its low byte before the division, so 300 gives 44 / 255 and not 300
    // / 255.
    EXPECT_EQ(unit[0], 44 / 255.0f);
    EXPECT_EQ(unit[1], 1.0f);
    double unitD[3];
    hsb.GetRGB(unitD);
    EXPECT_EQ(unitD[2], 128 / 255.0);
    // The alpha is a fixed 255; the hook's fourth component, 7, does not reach it.
    EXPECT_EQ(hsb.ToQColor(), QColor(44, 255, 128, 255));
    // One call for each of the four GetRGB forms and one for ToQColor: no result is kept between
    // them.
    EXPECT_EQ(FakeHost::calls, 5);
}

TEST_F(ZkColorConversion, RGBColoursAlsoGoThroughTheHook) {
    ZkColor rgb;
    rgb.SetRGB(1, 2, 3);
    unsigned char bytes[3];
    rgb.GetRGB(bytes);
    // Even RGB to RGB costs a call here, unlike Convert to the colour's own space in the next
    // test.
    EXPECT_EQ(FakeHost::calls, 1);
    EXPECT_EQ(bytes[2], 3);
}

TEST_F(ZkColorConversion, ConvertToItsOwnSpaceSkipsTheHook) {
    ZkColor const color = MakeColor(kColorSpaceCMYK, 300, 0, 255, -2);
    unsigned char bytes[4];
    color.Convert(kColorSpaceCMYK, bytes);
    double unit[4];
    color.Convert(kColorSpaceCMYK, unit);
    EXPECT_EQ(FakeHost::calls, 0);
    // The low bytes again: 300 - 256 = 44 and -2 + 256 = 254.
    unsigned char const expected[4] = {44, 0, 255, 254};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bytes[k], expected[k]);
        EXPECT_EQ(unit[k], expected[k] / 255.0);
    }

    color.Convert(kColorSpaceRGB, bytes);
    EXPECT_EQ(FakeHost::calls, 1);
    EXPECT_EQ(bytes[0], 44);
    // Convert hands on all four components, even for RGB, so the buffer needs room for four.
    EXPECT_EQ(bytes[3], 7);
}

// The host writes nothing for pairs it does not convert (HSB to RGB here):
// the result is black, never what happened to be in memory.
TEST_F(ZkColorConversion, PairsTheHookLeavesAloneGiveZeros) {
    FakeHost::writes = false;
    // The nines make a missing write visible, since an untouched byte would not read as 0.
    unsigned char bytes[4] = {9, 9, 9, 9};
    hsb.GetRGB(bytes);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
    hsb.Convert(kColorSpaceLab, bytes);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
    Pixel<float> pixel(PixelOrganization(kColorSpaceRGB, 3, false));
    // As with the nines above, the fill proves that SetPixelUnit really writes the zeros.
    std::fill(pixel.store, pixel.store + 6, 0.5f);
    hsb.SetPixelUnit(pixel);
    EXPECT_EQ(pixel.values[0] + pixel.values[1] + pixel.values[2], 0.0f);
}

class ZkColorWithoutHook : public testing::Test {
protected:
    void SetUp() override { ZkColor::fnConvertColor = nullptr; }
    void TearDown() override { ZkColor::fnConvertColor = saved; }
    // Initialised when the fixture is constructed, which GoogleTest does before calling SetUp, so
    // it holds the pointer from before the null.
    ZkColor::ConvertColorFunction const saved = ZkColor::fnConvertColor;
};

TEST_F(ZkColorWithoutHook, CopiesItsOwnSpaceAndGivesZerosOtherwise) {
    ZkColor rgb;
    rgb.SetRGB(1, 2, 3);
    unsigned char bytes[3];
    rgb.GetRGB(bytes);
    // The weights check value and order at once: 1 + 10 * 2 + 100 * 3 = 321.
    EXPECT_EQ(bytes[0] + 10 * bytes[1] + 100 * bytes[2], 321);
    // The buffer still holds 1, 2, 3, so the zeros must have been written by this call.
    MakeColor(kColorSpaceGray, 5, 0, 0, 0).GetRGB(bytes);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[2], 0);
}

// The tests below rely on the positions: alpha at index 0 with colours from 1 here, colours at 0
// to 3 with alpha at 4 in the next.
PixelOrganization const kAlphaFirst(kColorSpaceRGB, 3, true, 1, 0);
PixelOrganization const kCmykAlphaLast(kColorSpaceCMYK, 4, true, 1, 1);

TEST_F(ZkColorConversion, SetPixelWritesColourChannelsOnTheirScaleAndKeepsAlpha) {
    SetResult(255, 128, 1, 0);
    Pixel<unsigned short> wide(kAlphaFirst);
    wide.values[0] = 777;
    hsb.SetPixel(wide);
    EXPECT_EQ(wide.values[0], 777);
    // Unsigned short channels run from 0 to 32768, not 65535. So 255 gives 32768, 128 gives
    // 16448.25 rounded to 16448, and 1 gives 128.5 rounded up to 129.
    EXPECT_EQ(wide.values[1], 32768);
    EXPECT_EQ(wide.values[2], 16448);
    EXPECT_EQ(wide.values[3], 129);

    SetResult(300, -5, 7, 9);
    Pixel<unsigned char> bytes(kCmykAlphaLast);
    bytes.values[4] = 77;
    hsb.SetPixel(bytes);
    // Byte channels take the low byte, so 300 gives 44 and -5 gives 251; the 77 is the untouched
    // alpha.
    unsigned char const expectedBytes[5] = {44, 251, 7, 9, 77};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(bytes.values[k], expectedBytes[k]) << k;

    // Doubles take the whole signed component; the unit forms the low byte / 255.
    Pixel<double> whole(kAlphaFirst);
    whole.values[0] = 0.25;
    hsb.SetPixel(whole);
    EXPECT_EQ(whole.values[0], 0.25);
    EXPECT_EQ(whole.values[1], 300.0);
    EXPECT_EQ(whole.values[2], -5.0);

    Pixel<double> unitD(kAlphaFirst);
    hsb.SetPixelUnit(unitD);
    EXPECT_EQ(unitD.values[1], 44 / 255.0);
    EXPECT_EQ(unitD.values[2], 251 / 255.0);
    Pixel<float> unitF(PixelOrganization(kColorSpaceRGB, 3, false));
    hsb.SetPixelUnit(unitF);
    EXPECT_EQ(unitF.values[0], 44 / 255.0f);
    EXPECT_EQ(unitF.values[2], 7 / 255.0f);
    // The target is the pixel's own space; the CMYK pixel above is why it is worth checking again.
    EXPECT_EQ(FakeHost::lastTarget, kColorSpaceRGB);
}

struct ContrastCase {
    unsigned char in[3];
    unsigned char out[3];
};

// A colour counts as mid-grey when every channel lies in 103 to 153. It is then moved by 100, up
// for 128, 128, 128 and down for 140, 130, 120. One channel outside, such as 154 or 102, makes all
// three invert as 255 - c.
TEST_F(ZkColorConversion, NoticeableContrastInvertsOrLiftsAMidGrey) {
    ContrastCase const cases[] = {
        {{128, 128, 128}, {228, 228, 228}}, {{140, 130, 120}, {40, 30, 20}},
        {{200, 10, 10}, {55, 245, 245}},    {{153, 103, 128}, {253, 203, 228}},
        {{154, 128, 128}, {101, 127, 127}}, {{102, 128, 128}, {153, 127, 127}},
    };
    for (ContrastCase const& c : cases) {
        ZkColor color;
        color.SetRGB(c.in);
        // Set after SetRGB, which clears this component, so that the 0 expected below must come
        // from Noticeable_Contrast.
        color.components[3] = 5;
        color.Noticeable_Contrast();
        EXPECT_TRUE(color.Equals(MakeColor(kColorSpaceRGB, c.out[0], c.out[1], c.out[2], 0)))
            << color.GetComponentsAsText().toStdString();
        // Equals skips the fourth component of an RGB colour, so it needs its own check.
        EXPECT_EQ(color.components[3], 0);
    }
}

TEST(ZkColorValue, ConstructionAndSetRGB) {
    ZkColor const fromQt(QColor(1, 2, 3, 4));
    EXPECT_TRUE(fromQt.Equals(MakeColor(kColorSpaceRGB, 1, 2, 3, 0)));
    EXPECT_EQ(fromQt.components[3], 0);

    ZkColor wide = MakeColor(kColorSpaceGray, 0, 0, 0, 9);
    // The components are signed, so 32768 and 65535 keep their 16 bits but read back as -32768 and
    // -1.
    unsigned short const values[3] = {32768, 0, 65535};
    wide.SetRGB(values);
    EXPECT_EQ(wide.colorSpace, kColorSpaceRGB);
    EXPECT_EQ(wide.components[0], -32768);  // stored as it is, not rescaled
    EXPECT_EQ(wide.components[2], -1);
    EXPECT_EQ(wide.components[3], 0);
}

// The count depends on the space: Gray compares one component, RGB three and CMYK four. Different
// spaces are unequal even with the same numbers.
TEST(ZkColorValue, EqualsComparesOnlyTheValidComponents) {
    EXPECT_TRUE(
        MakeColor(kColorSpaceGray, 5, 1, 2, 3).Equals(MakeColor(kColorSpaceGray, 5, 9, 9, 9)));
    EXPECT_FALSE(
        MakeColor(kColorSpaceGray, 5, 1, 2, 3).Equals(MakeColor(kColorSpaceGray, 6, 1, 2, 3)));
    EXPECT_TRUE(
        MakeColor(kColorSpaceRGB, 1, 2, 3, 4).Equals(MakeColor(kColorSpaceRGB, 1, 2, 3, 0)));
    EXPECT_FALSE(
        MakeColor(kColorSpaceCMYK, 1, 2, 3, 4).Equals(MakeColor(kColorSpaceCMYK, 1, 2, 3, 0)));
    EXPECT_FALSE(
        MakeColor(kColorSpaceRGB, 1, 2, 3, 0).Equals(MakeColor(kColorSpaceLab, 1, 2, 3, 0)));
    EXPECT_EQ(MakeColor(kColorSpaceCMYK, 0, 0, 0, 0).GetValidComponentCount(), 4);
    EXPECT_EQ(MakeColor(kColorSpaceMono, 0, 0, 0, 0).Channels(), 3);
}

struct SanitizeCase {
    ZkColor in;
    ZkColor out;
};

// An unknown space or Mono turns into the default colour. Otherwise components are clamped to 0 to
// 255, or to 359 for the hue, and those the space does not use become 0.
TEST(ZkColorValue, SanitizeClampsIntoTheRangesOfTheSpace) {
    SanitizeCase const cases[] = {
        {MakeColor(static_cast<ColorSpace>(7), 1, 2, 3, 4), ZkColor()},
        {MakeColor(kColorSpaceMono, 1, 2, 3, 4), ZkColor()},
        {MakeColor(kColorSpaceHSB, 400, -1, 256, 9), MakeColor(kColorSpaceHSB, 359, 0, 255, 0)},
        {MakeColor(kColorSpaceRGB, -5, 300, 255, 9), MakeColor(kColorSpaceRGB, 0, 255, 255, 0)},
        {MakeColor(kColorSpaceLab, 359, 0, -1, 9), MakeColor(kColorSpaceLab, 255, 0, 0, 0)},
        {MakeColor(kColorSpaceCMYK, -1, 256, 3, 999), MakeColor(kColorSpaceCMYK, 0, 255, 3, 255)},
        {MakeColor(kColorSpaceGray, 300, 1, 2, 3), MakeColor(kColorSpaceGray, 255, 0, 0, 0)},
    };
    for (SanitizeCase const& c : cases) {
        ZkColor color = c.in;
        color.Sanitize();
        EXPECT_EQ(color.colorSpace, c.out.colorSpace);
        // Compared one by one because Equals would not notice leftovers in unused components.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(color.components[k], c.out.components[k]);
    }
}

TEST(ZkColorValue, PercentConversions) {
    ZkColor const color;
    // The CMYK scale runs backwards, so 255 is 0 percent and 128 is 127 * 100 / 255. Values
    // outside 0 to 255 count as the nearer end.
    struct {
        int value;
        double cmyk, framebuffer;
    } const toPercent[] = {
        {255, 0.0, 100.0},
        {0, 100.0, 0.0},
        {300, 0.0, 100.0},
        {-5, 100.0, 0.0},
        {128, 127 * 100 / 255.0, 128 * 100 / 255.0},
    };
    for (auto const& c : toPercent) {
        EXPECT_EQ(color.CMYKToPercent(c.value), c.cmyk) << c.value;
        EXPECT_EQ(color.FramebufferToPercent(c.value), c.framebuffer) << c.value;
    }
    // Percentages are clamped to 0 to 100 and results rounded. 50 gives 127.5 on both scales and
    // both round up to 128, so the two results need not add up to 255.
    struct {
        double percent;
        int cmyk, framebuffer;
    } const fromPercent[] = {
        {-1, 255, 0}, {0, 255, 0}, {50, 128, 128}, {100, 0, 255}, {150, 0, 255}, {0.1, 255, 0},
    };
    for (auto const& c : fromPercent) {
        EXPECT_EQ(color.PercentToCMYK(c.percent), c.cmyk) << c.percent;
        EXPECT_EQ(color.PercentToFramebuffer(c.percent), c.framebuffer) << c.percent;
    }
}

}  // namespace
