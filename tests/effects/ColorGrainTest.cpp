/*
 * Checks the colour grain against a scalar model, bit for bit where rows are computed in vector
 * lanes. Grain sets up a render with the grain's parameters and seed 77, and GrainOf runs the
 * operation on an image in place. The pixel tests then rebuild the settings and the noise field
 * from the same parameters and seed, and work out what each pixel must become, mostly through
 * reference::GrainPixel. The last two tests skip the operation and call the row kernels and the
 * field's row sampling directly. Because images change in place, expected values start from a copy
 * taken before the run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "effects/ColorGrain.h"
#include "effects/ColorGrainField.h"
#include "effects/ColorGrainPixels.h"
#include "effects/EffectRender.h"
#include "effects/FieldLattice.h"
#include "imaging/CpuFeatures.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ZkColorUtil.h"

namespace {

// The grain of one pixel with the scalar conversions and branches: the oracle
// of the operation's row kernels, four and eight lanes wide.
namespace reference {

// Values outside lo..hi return exactly 0 or 1, and the cubic gives the same values at both ends,
// so differences of two steps cancel to exactly 0 there. NaN fails both comparisons and flows on
// through the cubic. Example: SmoothStep(0, 0.5, 0.25) has t = 0.5 and gives (-1 + 3) * 0.25 =
// 0.5.
float SmoothStep(float lo, float hi, float v) {
    if (v < lo) return 0.0f;
    if (v > hi) return 1.0f;
    float const t = (v - lo) / (hi - lo);
    return (t * -2.0f + 3.0f) * (t * t);
}

// The integer hash of colourless hues.
std::uint32_t Mix(std::uint32_t h) {
    // Each step can be undone (a shifted xor, or a product with an odd number modulo 2^32), so
    // different inputs never share a result. Zero maps to zero.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Changes the three colour floats at p in place. noise holds the hue, saturation and brightness
// noise in that order; x and y matter only for colourless pixels, whose hue is hashed from them.
void GrainPixel(ColorGrainSettings const& s, float* p, float const* noise, int x, int y,
                std::uint32_t hueKey) {
    float hue, saturation, brightness;
    ZkColorUtil::RGBtoHSB<float>(p, p + 1, p + 2, &hue, &saturation, &brightness);
    float const low = SmoothStep(0.0f, 0.5f, brightness);
    float const high = SmoothStep(0.5f, 1.0f, brightness);
    // For brightness within 0..1 the three bands add up to 1. At 0.25, low is 0.5 and high is 0,
    // so shadow and midtone get 0.5 each; at 0.75 midtone and highlight share equally. From 1.5
    // upwards and from -0.5 downwards all three are 0 and the noise has no effect.
    float const shadowBand = SmoothStep(-0.5f, 0.0f, brightness) - low;
    float const midtoneBand = low - high;
    float const highlightBand = high - SmoothStep(1.0f, 1.5f, brightness);
    float noiseBrightness = noise[2];
    if (s.Shaped()) {
        // Only the magnitude is shaped and the sign put back, so noise of equal size brightens and
        // darkens by equal amounts. NaN fails the comparison and takes the negated branch.
        noiseBrightness =
            noiseBrightness >= 0.0f ? s.Shape(noiseBrightness) : -s.Shape(-noiseBrightness);
    }
    // A colourless pixel has no hue of its own, yet positive saturation noise can colour it. Its
    // hue comes from the row hashed with the key and then the column, so it depends on position
    // and seed and not on the order in which pixels are rendered.
    if (saturation == 0.0f) {
        std::uint32_t const h =
            Mix(Mix(static_cast<std::uint32_t>(y) + hueKey) ^ static_cast<std::uint32_t>(x));
        // Dropping 8 bits leaves 24, which a float holds exactly, so the hue stays below 1 without
        // rounding up. Example: h = 0x80000000 gives 8388608 / 2^24 = 0.5.
        hue = static_cast<float>(h >> 8) * 0x1p-24f;
    }
    // The grouping matters: float addition is not associative, and the results are compared bit
    // for bit with the row kernels. Keep the order of the sums and products here and in the
    // kernels the same.
    float const w = s.highlight * highlightBand + (s.midtone * midtoneBand + s.shadow * shadowBand);
    // Hue is an angle, so it wraps, while saturation and brightness stop at 0 and 1. A gray pixel
    // with negative saturation noise therefore stays gray.
    hue = Positive_fMod(hue + (noise[0] * w) * s.hueAmount, 1.0f);
    saturation = std::clamp(saturation + (noise[1] * w) * s.saturationAmount, 0.0f, 1.0f);
    brightness = std::clamp(brightness + noiseBrightness * (w * s.brightnessGain), 0.0f, 1.0f);
    ZkColorUtil::HSBtoRGB<float>(&hue, &saturation, &brightness, p, p + 1, p + 2);
}

}  // namespace reference

// The grain keys at their registered defaults, strength on.
EffectRender<unsigned char> Grain(IntRect const& layer, double downscale = 1.0) {
    EffectRender<unsigned char> r(layer, downscale);
    r.parameters.SetParameter("CGau"_key, true);
    r.parameters.SetParameter("CGff"_key, 0);
    r.parameters.SetParameter("CGsr"_key, 1.0);
    r.parameters.SetParameter("CGsa"_key, 1.5);
    r.parameters.SetParameter("BWpu"_key, 0.0);
    r.parameters.SetParameter("CGst"_key, 100.0);
    r.parameters.SetParameter("CGsh"_key, 25.0);
    r.parameters.SetParameter("CGmi"_key, 35.0);
    r.parameters.SetParameter("CGhi"_key, 10.0);
    r.Set("CGgc"_key, 20).Set("CGgo"_key, 50);
    // Tests below build their own noise field from the literal 77, so this seed and those literals
    // must change together.
    r.render.seed = 77;
    return r;
}

// The grain of r's parameters, prepared as a render prepares it, on image.
void GrainOf(EffectRender<unsigned char>& r, ProgressRange& range, Image<float>& image) {
    // The operation is built anew on each call, so parameters set on r just before the call take
    // effect. The poll count in r.tester keeps its value after the call for the caller to read.
    ColorGrainOperation const grain(r.parameters, OperationFrame::Of(*r.get()));
    grain.Apply(image, OneRun(r.tester, range));
}

// One set of parameter changes on top of Grain's defaults, followed by the settings expected from
// it.
struct SettingsCase {
    char const* what;
    double downscale;
    IntRect document;
    std::vector<std::pair<int, QVariant>> set;
    float cell, shadow, midtone, highlight, gain;
    bool shaped;
};

TEST(ColorGrainSettings, FollowTheParameters) {
    IntRect const big(0, 0, 6000, 4000);
    // The bit pattern is the float one step below 0.4f, so the expected size follows the same
    // rounding as a factor of 1.39999998 rather than 1.4.
    float const stretched = (1.0f * std::bit_cast<float>(0x3ECCCCCCu) + 1.0f) * 1.5f;
    // Automatic size 4000 / 24 / 125 x 2.5 = 3.33 px; 2400 gives 2 px.
    float const automatic = static_cast<float>(4000 / 24.0 / 125.0 * 2.5);
    // In "finer than a pixel" the 2400 px side gives a 2 px cell, or 0.5 px at downscale 4. The
    // cell is held at 1 px and the strengths are halved to make up for it: 0.25 becomes 0.125,
    // 0.35 becomes 0.175 and 0.1 becomes 0.05. The smooth and rough gains are 0.3 / 0.7 and 0.3 /
    // 1.3. Pushing raises each band to 0.2 even with its own strength at 0.
    SettingsCase const cases[] = {
        {"defaults", 1.0, big, {}, automatic, 0.25f, 0.35f, 0.1f, 0.3f, false},
        {"strength off", 1.0, big, {{"CGst"_key, 0.0}}, automatic, 0, 0, 0, 0.3f, false},
        {"bands off",
         1.0,
         big,
         {{"CGsh"_key, 0.0}, {"CGmi"_key, 0.0}, {"CGhi"_key, 0.0}},
         automatic,
         0,
         0,
         0,
         0.3f,
         false},
        {"bands off, pushed 3 stops",
         1.0,
         big,
         {{"CGsh"_key, 0.0},
          {"CGmi"_key, 0.0},
          {"CGhi"_key, 0.0},
          {"BWpu"_key, 3.0},
          {"CGau"_key, false}},
         stretched,
         0.2f,
         0.2f,
         0.2f,
         0.3f / ((0.8f * std::bit_cast<float>(0x3E999999u) + 0.35f) * 2.0f),
         true},
        {"finer than a pixel",
         4.0,
         IntRect(0, 0, 3600, 2400),
         {},
         1.0f,
         0.125f,
         0.175f,
         0.05f,
         0.3f,
         false},
        {"smooth", 1.0, big, {{"CGgo"_key, 0}}, automatic, 0.25f, 0.35f, 0.1f, 0.42857146f, true},
        {"rough", 1.0, big, {{"CGgo"_key, 100}}, automatic, 0.25f, 0.35f, 0.1f, 0.23076925f, true},
    };
    for (SettingsCase const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh defaults, so changes made by one case do not leak into the
        // next.
        EffectRender<unsigned char> r = Grain(c.document, c.downscale);
        for (auto const& [key, value] : c.set) r.parameters.SetParameter(key, value);
        ColorGrainSettings const s =
            ColorGrainSettings::From(r.parameters, c.document, c.downscale);
        EXPECT_FLOAT_EQ(s.cellSize, c.cell);
        EXPECT_FLOAT_EQ(s.shadow, c.shadow);
        EXPECT_FLOAT_EQ(s.midtone, c.midtone);
        EXPECT_FLOAT_EQ(s.highlight, c.highlight);
        EXPECT_FLOAT_EQ(s.brightnessGain, c.gain);
        EXPECT_EQ(s.Shaped(), c.shaped);
        // Whether the grain is off follows from the resulting strengths, not from the parameters:
        // the pushed case has all three band parameters at 0 and still acts.
        EXPECT_EQ(s.IsOff(), c.shadow == 0 && c.midtone == 0 && c.highlight == 0);
        if (s.Shaped()) {
            // Shaping bends the noise between 0 and 1 but must keep both ends, so pixels without
            // noise stay put and full noise keeps its reach.
            EXPECT_FLOAT_EQ(s.Shape(0.0f), 0.0f);
            EXPECT_FLOAT_EQ(s.Shape(1.0f), 1.0f);
        }
    }
    // 1.5 x 1.39999998: about 2.1 full-resolution pixels.
    EXPECT_NEAR(stretched, 2.1f, 1e-6f);
}

TEST(ColorGrain, StrengthZeroLeavesTheImageBitIdenticalAndReportsNothing) {
    IntRect const bounds(0, 0, 40, 30);
    EffectRender<unsigned char> r = Grain(bounds);
    r.parameters.SetParameter("CGst"_key, 0.0);
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgba(), bounds);
    auto const before = imaging_test::Samples(image);
    imaging_test::RecordingSink sink;
    ProgressRange range = Into(sink);
    GrainOf(r, range, image);
    // Exact equality is wanted: even a trip to HSB and back with zero noise could change the last
    // bits of a colour. No reports and no polls mean that no row was started.
    EXPECT_EQ(imaging_test::Samples(image), before);
    EXPECT_TRUE(sink.reports.empty());
    EXPECT_EQ(r.tester.polls, 0);
}

// Mid gray lies wholly in the midtone band: its brightness moves by the
// brightness noise times the midtone strength and gain, and it takes a colour
// only where the saturation noise is positive.
TEST(ColorGrain, MidGrayMovesByTheMidtoneNoiseAndColoursOnlyWherePositive) {
    // 80 by 40 pixels starting left of the origin, so negative columns are covered too. The 40
    // rows return in the report and poll counts below.
    IntRect const bounds(-20, 10, 60, 50);
    EffectRender<unsigned char> r = Grain(IntRect(0, 0, 3000, 2000));
    r.Set("CGgc"_key, 100);
    Image<float> image = imaging_test::ConstantImage<float>(imaging_test::Rgba(), bounds, 0.5f);
    imaging_test::RecordingSink sink;
    ProgressRange range = Into(sink);
    GrainOf(r, range, image);

    ColorGrainSettings const s = ColorGrainSettings::From(r.parameters, r.render.documentRect, 1.0);
    // The field the operation uses, rebuilt here: its seed is the render's 77 moved by 31.
    ColorGrainField<float> const field({s.cellSize, s.cellSize}, 1.0f, 77 + 31, 0.5f, 1.0f, 0);
    int coloured = 0, gray = 0;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            float noise[3];
            field.Sample({x, y}, noise);
            float const* p = image.At(x, y) + image.organization.ColorIndex(0);
            float const brightness =
                std::clamp(0.5f + noise[2] * (s.midtone * s.brightnessGain), 0.0f, 1.0f);
            // HSB brightness is the largest channel, so the maximum recovers it. An exact
            // comparison works because at 0.5 the midtone band is exactly 1 and the other two
            // exactly 0, and at the default roughness the noise is not shaped.
            ASSERT_EQ(std::max({p[0], p[1], p[2]}), brightness) << x << "," << y;
            bool const isGray = p[0] == p[1] && p[1] == p[2];
            // The pixel starts with saturation 0, and the clamp holds it there for zero or
            // negative noise.
            ASSERT_EQ(isGray, noise[1] * s.midtone * s.saturationAmount <= 0.0f) << x << "," << y;
            (isGray ? gray : coloured)++;
        }
    }
    // Both outcomes must be common among the 3200 pixels, or the comparison above would prove
    // little.
    EXPECT_GT(coloured, 100);
    EXPECT_GT(gray, 100);
    EXPECT_EQ(image.At(bounds.left, bounds.top)[3], 0.5f);  // alpha is left alone
    // Each row reports once before its work and polls once, so the reports run from 0/40 to 39/40
    // and 1.0 is not among them.
    ASSERT_EQ(sink.reports.size(), 40u);
    EXPECT_EQ(sink.reports.front(), 0.0);
    EXPECT_EQ(sink.reports.back(), 39.0 / 40.0);
    EXPECT_EQ(r.tester.polls, 40);
}

TEST(ColorGrain, OnlyTheBandOfAPixelsBrightnessActs) {
    IntRect const bounds(0, 0, 50, 20);
    for (float value : {0.0f, 1.0f}) {
        for (int band : {"CGsh"_key, "CGhi"_key}) {
            EffectRender<unsigned char> r = Grain(IntRect(0, 0, 3000, 2000));
            for (int key : {"CGsh"_key, "CGmi"_key, "CGhi"_key}) {
                // Midtone stays at 0 throughout. Black has a shadow band of exactly 1 and white a
                // highlight band of exactly 1, so the strength of the opposite band is multiplied
                // by exactly 0.
                r.parameters.SetParameter(key, key == band ? 50.0 : 0.0);
            }
            Image<float> image =
                imaging_test::ConstantImage<float>(imaging_test::Rgb(), bounds, value);
            imaging_test::RecordingSink sink;
            ProgressRange range = Into(sink);
            GrainOf(r, range, image);
            // True for black with the shadow strength and for white with the highlight strength.
            bool const acts = (value == 0.0f) == (band == "CGsh"_key);
            int changed = 0;
            // One changed sample is enough: noise that would push black below 0 or white above 1
            // is clamped away, so many samples rightly stay as they were.
            for (float v : imaging_test::Samples(image)) changed += v != value;
            EXPECT_EQ(changed > 0, acts) << value << " " << band;
        }
    }
}

// Squares rendered apart join: every pixel, colourless ones too, depends on
// its position and the seed only.
TEST(ColorGrain, SquaresRenderedApartEqualOneWholeRender) {
    IntRect const bounds(0, 0, 64, 48);
    EffectRender<unsigned char> r = Grain(IntRect(0, 0, 640, 480));
    r.Set("CGgc"_key, 100);
    Image<float> whole = imaging_test::PatternImage<float>(imaging_test::Rgb(), bounds);
    // A gray stripe in seven tones that crosses the cuts at row 17 and at columns 23 and 40, so
    // hashed hues have to join up across the parts as well.
    for (int y = 10; y < 30; ++y) {
        for (int x = 0; x < 64; ++x) std::fill_n(whole.At(x, y), 3, 0.25f + 0.01f * (x % 7));
    }
    // The untouched input, copied before the whole image is rendered in place; the parts are cut
    // from it.
    Image<float> source(whole.organization, bounds);
    source.buffer.CopyFrom(bounds, whole.buffer);
    imaging_test::RecordingSink sink;
    ProgressRange range = Into(sink);
    GrainOf(r, range, whole);
    // The four parts cover the 64 by 48 pixels once. They start at different columns and differ in
    // width, so a pixel falls in another vector lane, or in a row tail, than it did in the whole
    // render.
    for (IntRect const part : {IntRect(0, 0, 23, 17), IntRect(23, 0, 64, 17),
                               IntRect(0, 17, 40, 48), IntRect(40, 17, 64, 48)}) {
        // The piece keeps its position in the document instead of starting at 0, 0; noise and hues
        // are looked up by that position.
        Image<float> piece(source.organization, part);
        piece.buffer.CopyFrom(part, source.buffer);
        GrainOf(r, range, piece);
        Image<float> const expected(whole, part);
        EXPECT_EQ(imaging_test::Samples(piece), imaging_test::Samples(expected));
    }
    // The gray stripe took several hues.
    int coloured = 0;
    // Row 20 lies in the stripe, where red equalled green before the grain, so any difference was
    // made by it.
    for (int x = 0; x < 64; ++x) coloured += whole.At(x, 20)[0] != whole.At(x, 20)[1];
    EXPECT_GT(coloured, 5);
}

// Colours at the conversions' branch edges: colourless, hues either side of
// the wrap and the sector edges, values outside 0..1 and not numbers.
std::vector<std::array<float, 3>> AwkwardColours() {
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::array<float, 3>> colours = {
        {0.5f, 0.5f, 0.5f},    {0.0f, 0.0f, 0.0f},       {1.0f, 1.0f, 1.0f},
        {-0.0f, 0.0f, 0.0f},   {1.2f, 0.4f, 0.4f},       {-0.3f, 0.2f, 0.1f},
        {0.9f, 0.1f, 0.1001f}, {0.9f, 0.1001f, 0.1f},    {0.2f, 0.8f, 0.2f},
        {0.2f, 0.2f, 0.8f},    {0.6f, 0.6f, 0.2f},       {1e-8f, 0.0f, 0.0f},
        {2e-7f, 1e-7f, 0.0f},  {0.3f, 0.3f, 0.3000001f}, {1.5f, 2.0f, -1.0f},
        {inf, 0.5f, 0.2f},     {nan, 0.5f, 0.2f},        {0.4f, nan, 0.1f},
        {1e30f, 0.0f, 0.5f},   {0.02f, 0.01f, 0.015f},   {0.98f, 0.99f, 0.97f},
        {0.25f, 0.25f, 0.25f}, {0.75f, 0.75f, 0.75f},    {1.2f, 1.2f, 1.2f}};
    // Red leads and the two lower channels are almost equal. With blue slightly ahead the hue lies
    // just below 1; the second entry swaps them and lands just above 0.
    for (float v : {0.25f, 0.5f, 0.75f, 1.0f}) {
        // Hues just either side of 0 / 1.
        colours.push_back({v, v * 0.5f, v * 0.5f + 1e-6f});
        colours.push_back({v, v * 0.5f + 1e-6f, v * 0.5f});
    }
    return colours;
}

// Every pixel of the operation as the scalar steps give it, bit for bit: odd
// widths and row tails, negative positions, awkward colours; with and without
// the brightness shaping, with and without alpha.
TEST(ColorGrain, PixelsMatchTheScalarStepsBitForBit) {
    std::vector<std::array<float, 3>> const colours = AwkwardColours();
    // 50 leaves the brightness noise unshaped; 0 and 100 shape it in opposite directions.
    for (int go : {50, 0, 100}) {
        for (PixelOrganization const& layout : {imaging_test::Rgb(), imaging_test::Rgba()}) {
            // 37 pixels leave a tail of 1 after lanes of four and of 5 after lanes of eight.
            IntRect const bounds(-13, -7, 24, -2);  // 37 wide
            EffectRender<unsigned char> r = Grain(IntRect(0, 0, 600, 400));
            r.Set("CGgc"_key, 100).Set("CGgo"_key, go);
            Image<float> image(layout, bounds);
            imaging_test::Fill(image, [&](int x, int y, int c) {
                int const k = c - layout.ColorIndex(0);
                // The 32 colours run on from row to row. As 37 is 32 + 5, each row starts five
                // colours further on and a colour meets different lanes.
                std::size_t const at = (y - bounds.top) * bounds.Width() + (x - bounds.left);
                return k >= 0 && k < 3 ? colours[at % colours.size()][k] : 0.75f;
            });
            Image<float> expected(layout, bounds);
            expected.buffer.CopyFrom(bounds, image.buffer);
            imaging_test::RecordingSink sink;
            ProgressRange range = Into(sink);
            GrainOf(r, range, image);

            ColorGrainSettings const s =
                ColorGrainSettings::From(r.parameters, r.render.documentRect, 1.0);
            ColorGrainField<float> const field({s.cellSize, s.cellSize}, 1.0f, OffsetSeed(77, 31),
                                               0.5f, 1.0f, 0);
            // The hue key uses another offset than the noise field, which keeps hashed hues
            // independent of the noise. It is unsigned so that adding a negative row wraps in a
            // defined way.
            auto const key = static_cast<std::uint32_t>(OffsetSeed(77, 101));
            for (int y = bounds.top; y < bounds.bottom; ++y) {
                for (int x = bounds.left; x < bounds.right; ++x) {
                    float noise[3];
                    field.Sample({x, y}, noise);
                    reference::GrainPixel(s, expected.At(x, y) + layout.ColorIndex(0), noise, x, y,
                                          key);
                }
            }
            auto const got = imaging_test::Samples(image);
            auto const want = imaging_test::Samples(expected);
            ASSERT_EQ(got.size(), want.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                // Bits are compared because NaN never equals itself as a float, while -0 and +0
                // would pass as equal.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]),
                          std::bit_cast<std::uint32_t>(want[i]))
                    << "sample " << i << " roughness " << go << " alpha " << layout.hasAlpha;
            }
        }
    }
}

// Both row kernels on every awkward colour with noise of either sign, 0, the
// extremes and NaN, under strengths large enough to wrap hues, at negative
// positions and with a row tail.
TEST(ColorGrainPixels, BothKernelsGiveTheScalarStepsBits) {
    std::vector<void (*)(ColorGrainSettings const&, ColorGrainRow const&)> kernels = {GrainRowSse2};
    // Running the AVX2 kernel on a processor without those instructions would crash the test, so
    // it joins the list only where it is supported.
    if (ProcessorHasAvx2()) kernels.push_back(GrainRowAvx2);
    std::vector<std::array<float, 3>> const colours = AwkwardColours();
    float const noises[] = {0.0f, -0.0f, 0.3f,   -0.3f,
                            1.0f, -1.0f, 0.999f, std::numeric_limits<float>::quiet_NaN()};
    EffectRender<unsigned char> r = Grain(IntRect(0, 0, 600, 400));
    r.Set("CGgc"_key, 100);
    // Set by hand to go beyond the usual amounts. With noise -1 and a band weight of 1, a hue of
    // 0.1 moves to -2.4 and has to wrap round to 0.6; saturation can overshoot both of its limits.
    ColorGrainSettings strong = ColorGrainSettings::From(r.parameters, r.render.documentRect, 1.0);
    strong.shadow = strong.midtone = strong.highlight = 1.0f;
    strong.hueAmount = 2.5f;
    strong.saturationAmount = 1.5f;
    std::vector<ColorGrainSettings> all = {strong};
    for (int go : {0, 50, 100}) {
        r.Set("CGgo"_key, go);
        all.push_back(ColorGrainSettings::From(r.parameters, r.render.documentRect, 1.0));
    }
    int const left = -13, y = -5;
    std::uint32_t const key = 0x9E3779B9u;
    for (ColorGrainSettings const& s : all) {
        // Every colour 21 times, so that it falls in every lane, with noises
        // drawn by a hash of the pixel's index.
        std::vector<std::array<float, 6>> pixels;
        for (auto const& c : colours) {
            for (int j = 0; j < 21; ++j) {
                // Three separate groups of three bits each pick one of the eight noises, so the
                // combinations vary but are the same on every run.
                std::uint32_t const h =
                    reference::Mix(static_cast<std::uint32_t>(pixels.size()) + 1234u);
                pixels.push_back(
                    {c[0], c[1], c[2], noises[h % 8], noises[(h >> 3) % 8], noises[(h >> 6) % 8]});
            }
        }
        // 32 colours times 21 make 672 pixels, a multiple of eight; dropping 3 leaves 669, which
        // ends in a tail of 5.
        pixels.resize(pixels.size() - 3);  // a row tail
        int const count = static_cast<int>(pixels.size());
        // Rounds up to a multiple of eight: 669 becomes 672. The planes are that long, and the
        // lanes after the last pixel hold zeros.
        int const padded = (count + 7) & ~7;
        for (auto kernel : kernels) {
            // Six planes in a row, three of colour and three of noise. They are filled again for
            // each kernel because a kernel overwrites the colour planes.
            std::vector<float> planes(6 * static_cast<std::size_t>(padded), 0.0f);
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < 6; ++c) planes[c * padded + i] = pixels[i][c];
            }
            float* const p = planes.data();
            // The kernel is given the row's part of the colourless hash ready made, while
            // GrainPixel works it out from y and key, so the two ways are checked against each
            // other.
            kernel(s, {p, p + padded, p + 2 * padded, p + 3 * padded, p + 4 * padded,
                       p + 5 * padded, padded, left, ColourlessRowHash(y, key)});
            for (int i = 0; i < count; ++i) {
                float expected[3] = {pixels[i][0], pixels[i][1], pixels[i][2]};
                reference::GrainPixel(s, expected, &pixels[i][3], left + i, y, key);
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(planes[c * padded + i]),
                              std::bit_cast<std::uint32_t>(expected[c]))
                        << "pixel " << i << " channel " << c << " avx2 "
                        << (kernel == GrainRowAvx2);
                }
            }
        }
    }
}

// Across cells, the origin and row tails of every length.
TEST(ColorGrainField, ARowSampleEqualsSampleAtEveryPixel) {
    // A cell of 2.7 pixels puts cell borders between pixels at uneven intervals, so neighbouring
    // lanes often belong to different cells.
    ColorGrainField<float> const field({2.7f, 2.7f}, 1.0f, 5, 0.5f, 1.0f, 0);
    for (auto [left, count] : {std::pair{-37, 90}, std::pair{-2, 5}, std::pair{11, 3}}) {
        // The column data depends on left and count only and serves all four rows, so sampling one
        // row must not disturb the next.
        auto const columns = field.ColumnsOf(left, count);
        for (int y : {-9, 0, 13, 4000}) {
            std::vector<float> planes(3 * count);
            // Each plane has room for exactly count values with no padding, so a row such as the
            // one of 3 pixels must be finished without writing a full vector past its end.
            field.SampleRow(columns, y, planes.data(), planes.data() + count,
                            planes.data() + 2 * count);
            for (int i = 0; i < count; ++i) {
                float expected[3];
                field.Sample({left + i, y}, expected);
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(planes[c * count + i]),
                              std::bit_cast<std::uint32_t>(expected[c]))
                        << "x " << left + i << " y " << y;
                }
            }
        }
    }
}

}  // namespace
