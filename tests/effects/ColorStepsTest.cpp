/*
 * Checks the colour filter and film strip steps against tables of expected colours. The first
 * suite calls the filter arithmetic on a single pixel. The other two share one path: a StepCase
 * supplies keys and input pixels, StepFixture turns them into parameters and a one-row image, the
 * operation is built from those parameters and applied, and then pixels and progress reports are
 * compared. Many rows take a default key list and append overrides, so the later entry of a
 * repeated key has to win.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "effects/ColorFilterOperation.h"
#include "effects/ColorFilterWithPreserveBrightness.h"
#include "effects/EffectRender.h"
#include "effects/FilmCodes.h"
#include "effects/FilmStripOperation.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"

namespace {

using Keys = std::vector<std::pair<int, QVariant>>;
using Colour = std::vector<float>;

// The colour may hold at most three values, because they are copied unchecked into a pixel made
// for three channels.
Pixel<float> RgbPixel(Colour const& rgb) {
    Pixel<float> p(PixelOrganization(kColorSpaceRGB, 3, false));
    std::copy(rgb.begin(), rgb.end(), p.values);
    return p;
}

// The weights add up to 1, so a grey has its own level as luma: {.5, .5, .5} gives .5.
float Luma(Colour const& c) {
    return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
}

struct PreserveCase {
    char const* label;
    Colour filter, pixel;
    bool preserve;
    Colour expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the label in a
// failure; without it the parameter would appear as raw bytes.
void PrintTo(PreserveCase const& c, std::ostream* os) {
    *os << c.label;
}

class FilterMultiply : public testing::TestWithParam<PreserveCase> {};

TEST_P(FilterMultiply, GivesTheFilteredColour) {
    PreserveCase const& c = GetParam();
    Pixel<float> const filter = RgbPixel(c.filter);
    Pixel<float> pixel = RgbPixel(c.pixel);
    // The 9s lie far outside the 0 to 1 range of the colours, so old scratch contents leaking into
    // the result would show up.
    Pixel<float> scratch = RgbPixel({9, 9, 9});
    ColorFilterWithPreserveBrightness<float>(filter, c.preserve, scratch, pixel);
    Colour const result(pixel.values, pixel.values + 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(result[k], c.expected[k], 1e-4) << k;
    // Checked apart from the expected colour and ten times tighter, since the table values are
    // rounded to four digits.
    if (c.preserve) {
        EXPECT_NEAR(Luma(result), Luma(c.pixel), 1e-5);
    }
}

// The unlimited gain of the GainWithinTheLimit row: grey .5 times the filter has luma .45925, and
// .5 / .45925 is about 1.089.
float const kGain = 0.5f / (0.299f * 0.5f + 0.587f * 0.45f + 0.114f * 0.4f);

// In the first preserving row the product {.5, .25, .125} has luma .3105 and would need a gain of
// 1.61. The expected red, .75, is a gain of 1.5, reached with the filter moved towards white to
// about {1, .560, .340}, which keeps luma at .5. White must stay white because luma 1 leaves no
// other colour within range. Black has a product of luma 0, by which no gain can be divided.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterMultiply,
    testing::Values(
        PreserveCase{"PlainMultiply", {1, .5f, .25f}, {.5f, .5f, .5f}, false, {.5f, .25f, .125f}},
        PreserveCase{"GainBeyondTheLimitWeakensTheFilter",
                     {1, .5f, .25f},
                     {.5f, .5f, .5f},
                     true,
                     {.75f, .4202f, .2553f}},
        PreserveCase{"GainWithinTheLimit",
                     {1, .9f, .8f},
                     {.5f, .5f, .5f},
                     true,
                     {kGain * .5f, kGain * .45f, kGain * .4f}},
        PreserveCase{"WhiteStaysWhite", {1, 230 / 255.f, 160 / 255.f}, {1, 1, 1}, true, {1, 1, 1}},
        PreserveCase{"BlackStaysBlack", {1, .5f, .25f}, {0, 0, 0}, true, {0, 0, 0}}));

// A one-row working image of the given pixels, with alpha 0.6, and the
// parameters its step is prepared from.
struct StepFixture {
    FilterParameters parameters;
    imaging_test::CountingTester tester;
    imaging_test::RecordingSink sink;
    Image<float> image;

    StepFixture(Keys const& keys, std::vector<Colour> const& pixels)
        : image(imaging_test::Rgba(), IntRect(0, 0, static_cast<int>(pixels.size()), 1)) {
        // Set in list order, so an override appended by With comes after the default it replaces.
        for (auto const& [key, value] : keys) parameters.SetParameter(key, value);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            float* p = image.At(static_cast<int>(i), 0);
            std::copy(pixels[i].begin(), pixels[i].end(), p);
            p[3] = 0.6f;
        }
    }

    // OneRun captures the sink by reference, so it is a member and outlives the run.
    void Apply(FilmOperation const& step) { step.Apply(image, OneRun(tester, sink)); }

    void ExpectPixels(std::vector<Colour> const& expected, double tolerance) const {
        // The expected list must not be longer than the input list, which fixed the width of the
        // image.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            float const* p = image.At(static_cast<int>(i), 0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], expected[i][k], tolerance) << i << k;
            // Alpha is compared exactly whatever the tolerance: a step may not even rewrite it
            // with a rounding error.
            EXPECT_EQ(p[3], 0.6f);
        }
    }
};

struct StepCase {
    char const* label;
    Keys keys;
    std::vector<Colour> in, out;
    // Zero has a second meaning: the step must do nothing at all, leaving identical pixels and no
    // progress report.
    double tolerance;
};

void PrintTo(StepCase const& c, std::ostream* os) {
    *os << c.label;
}

QString const kFilterColor = QStringLiteral("RGB: 255 230 160 ");

class ColorFilterStep : public testing::TestWithParam<StepCase> {};

TEST_P(ColorFilterStep, FiltersThenSaturates) {
    StepCase const& c = GetParam();
    StepFixture f(c.keys, c.in);
    f.Apply(ColorFilterOperation(f.parameters));
    f.ExpectPixels(c.out, c.tolerance);
    // A row whose colours stay the same although the step runs, such as GreyStaysGrey, needs a
    // small non-zero tolerance, or it would be expected to report nothing.
    if (c.tolerance == 0)
        EXPECT_TRUE(f.sink.reports.empty());
    else
        EXPECT_EQ(f.sink.reports.back(), 1.0);
}

// The same colours as the strings in kTemperatures, as fractions: 204 / 255 is .8 and 153 / 255 is
// .6. Change both together.
Colour const kWarm{1.0f, 204 / 255.f, 153 / 255.f}, kCool{153 / 255.f, 204 / 255.f, 1.0f};
Keys const kTemperatures{{"CFwc"_key, QStringLiteral("RGB: 255 204 153 ")},
                         {"CFco"_key, QStringLiteral("RGB: 153 204 255 ")}};

// Takes the first list by value, so the shared constant lists stay unchanged.
Keys With(Keys keys, Keys const& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// Half a grey through the temperature filter of colour c at strength s.
Colour Tinted(Colour const& c, float s) {
    // Strength moves each filter channel from 1 towards its colour. For kWarm at .4, the .6
    // channel becomes .6 + .4 * .6 = .84, and half of that is .42; the whole result is {.5, .46,
    // .42}.
    Colour r;
    for (float v : c) r.push_back(.5f * (v + (1 - v) * (1 - s)));
    return r;
}

// Saturation scales the distance from the plain channel mean, .4667 for {.8, .4, .2}. Doubling
// would push red to 1.13, so the factor stops at 1.6, where red is 1, green .36 and blue .04. In
// the red row the orange pixel keeps about .537 of its distance, while pure green and blue do not
// move. A grey has no distance to scale.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorFilterStep,
    testing::Values(StepCase{"NothingWhenTheSixControlsAreZero",
                             {{"CFfc"_key, kFilterColor}, {"CFpb"_key, true}, {"CFsb"_key, 0}},
                             {{.8f, .4f, .2f}},
                             {{.8f, .4f, .2f}},
                             0},
                    StepCase{"FullDensityMultipliesByTheFilterColour",
                             {{"CFfc"_key, kFilterColor}, {"CFfd"_key, 100}, {"CFpb"_key, false}},
                             {{.8f, .4f, .2f}},
                             {{.8f, .4f * 230 / 255.f, .2f * 160 / 255.f}},
                             1e-6},
                    StepCase{"CoolingUsesTheCoolingColour",
                             With(kTemperatures, {{"CFwa"_key, -40}}),
                             {{.5f, .5f, .5f}},
                             {Tinted(kCool, .4f)},
                             1e-6},
                    StepCase{"WarmingUsesTheWarmingColour",
                             With(kTemperatures, {{"CFwa"_key, 40}}),
                             {{.5f, .5f, .5f}},
                             {Tinted(kWarm, .4f)},
                             1e-6},
                    StepCase{"StrengthBeyondAHundredIsFull",
                             With(kTemperatures, {{"CFwa"_key, 150}}),
                             {{.5f, .5f, .5f}},
                             {Tinted(kWarm, 1)},
                             1e-6},
                    StepCase{"DoubleSaturationStopsAtTheFirstChannelToReachOne",
                             {{"CFsb"_key, 100}},
                             {{.8f, .4f, .2f}},
                             {{1, .36f, .04f}},
                             1e-6},
                    StepCase{"NoSaturationLeavesTheGrey",
                             {{"CFsb"_key, -100}},
                             {{.8f, .4f, .2f}},
                             {{1.4f / 3, 1.4f / 3, 1.4f / 3}},
                             1e-6},
                    StepCase{"RedSaturationActsByHue",
                             {{"CSbr"_key, -50}},
                             {{.8f, .4f, .2f}, {0, 1, 0}, {0, 0, 1}},
                             {{.6457f, .4309f, .3235f}, {0, 1, 0}, {0, 0, 1}},
                             1e-4},
                    StepCase{"GreyStaysGrey",
                             {{"CFsb"_key, 100}, {"CSbr"_key, 50}, {"CSbb"_key, -70}},
                             {{.3f, .3f, .3f}},
                             {{.3f, .3f, .3f}},
                             1e-7}));

class FilmStripStep : public testing::TestWithParam<StepCase> {};

// Follows the same rule as the filter suite: zero tolerance stands for a step that does not run.
TEST_P(FilmStripStep, RecordsAndCombinesTheStrips) {
    StepCase const& c = GetParam();
    StepFixture f(c.keys, c.in);
    f.Apply(FilmStripOperation(f.parameters));
    f.ExpectPixels(c.out, c.tolerance);
    if (c.tolerance == 0)
        EXPECT_TRUE(f.sink.reports.empty());
    else
        EXPECT_EQ(f.sink.reports.back(), 1.0);
}

// Key prefix followed by the digit of strip n (0 to 2).
int StripKey(char const* prefix, int n) {
    // Must pack characters as the _key literal does, first one highest, or an override written as
    // "CFr1"_key would miss the entry made here. It reads exactly three characters, so the prefix
    // needs no terminator.
    return prefix[0] << 24 | prefix[1] << 16 | prefix[2] << 8 | ('1' + n);
}

// The registered strips: red, green and blue sensitivities and dyes, additive.
Keys DefaultStrips(bool s1, bool s2, bool s3) {
    Keys keys{{"CFs1"_key, s1}, {"CFs2"_key, s2}, {"CFs3"_key, s3}, {"CGcs"_key, FilmCode::CGda}};
    char const* dyes[3] = {"RGB: 255 0 0 ", "RGB: 0 255 0 ", "RGB: 0 0 255 "};
    // One row for each strip, with columns in the order of hues below. With these weights each
    // strip records one channel: for {.8, .4, .2} strip 2 takes the smallest .2, plus yellow's
    // 100% of the .2 step to the middle, plus red's 0% of the .4 step to the largest, giving .4.
    int const weights[3][6] = {
        {100, 100, 0, 0, 0, 100}, {0, 100, 100, 100, 0, 0}, {0, 0, 0, 100, 100, 100}};
    char const hues[] = "rygcbm";
    for (int n = 0; n < 3; ++n) {
        keys.push_back({StripKey("CFd", n), QString::fromLatin1(dyes[n])});
        for (int h = 0; h < 6; ++h) {
            char const prefix[3] = {'C', 'F', hues[h]};
            keys.push_back({StripKey(prefix, n), weights[n][h]});
        }
    }
    return keys;
}

// Five different orders of the channels by size and one grey, so different pairs of hue weights
// come into play.
std::vector<Colour> const kColours{{.8f, .4f, .2f}, {.1f, .9f, .3f}, {.2f, .5f, .7f},
                                   {.6f, .1f, .9f}, {.3f, .3f, .3f}, {.9f, .2f, .5f}};

// Each dye blocks just the channel its strip records by default, so multiplying the three strips
// gives the input back.
Keys const kCmyDyes{{"CFd1"_key, QStringLiteral("RGB: 0 255 255 ")},
                    {"CFd2"_key, QStringLiteral("RGB: 255 0 255 ")},
                    {"CFd3"_key, QStringLiteral("RGB: 255 255 0 ")}};

// Strip 1 alone, every hue weighted w.
Keys FirstStripWeights(int w, int cs = FilmCode::CGda) {
    // Strip 1 keeps its red dye, so in the additive system its record appears in the red channel
    // and the others stay 0.
    return With(DefaultStrips(true, false, false), {{"CFr1"_key, w},
                                                    {"CFy1"_key, w},
                                                    {"CFg1"_key, w},
                                                    {"CFc1"_key, w},
                                                    {"CFb1"_key, w},
                                                    {"CFm1"_key, w},
                                                    {"CGcs"_key, cs}});
}

// A record is smallest + (middle - smallest) * secondary weight + (largest - middle) * primary
// weight, clamped to 0 to 1. For {.8, .4, .2}, weights of 50 give .2 + .1 + .2 = .5, and red at
// 300 gives 1.4, clamped to 1. In the subtractive single-strip row the default green and blue dyes
// multiply to black. In the last row red plus yellow is {2, 1, 0}, so grey .7 gives 1.4, clamped
// to 1, then .7 and 0.
INSTANTIATE_TEST_SUITE_P(
    Table, FilmStripStep,
    testing::Values(
        StepCase{"NothingWithoutAStrip",
                 With(DefaultStrips(false, false, false), {{"CGcs"_key, FilmCode::CGsu}}), kColours,
                 kColours, 0},
        StepCase{"DefaultAdditiveStripsGiveTheInput", DefaultStrips(true, true, true), kColours,
                 kColours, 1e-7},
        StepCase{
            "SubtractiveCyanMagentaYellowGiveTheInput",
            With(With(DefaultStrips(true, true, true), kCmyDyes), {{"CGcs"_key, FilmCode::CGsu}}),
            kColours, kColours, 1e-6},
        StepCase{"AMissingColourSystemIsSubtractive",
                 With(With(DefaultStrips(true, true, true), kCmyDyes), {{"CGcs"_key, 0}}), kColours,
                 kColours, 1e-6},
        StepCase{"RedWeightRecordsLargestLessMiddlePlusSmallest",
                 With(FirstStripWeights(0), {{"CFr1"_key, 100}}),
                 {{.8f, .4f, .2f}},
                 {{.6f, 0, 0}},
                 1e-6},
        StepCase{"HalfWeightsRecordHalfway",
                 FirstStripWeights(50),
                 {{.8f, .4f, .2f}},
                 {{.5f, 0, 0}},
                 1e-6},
        StepCase{"ZeroWeightsRecordTheSmallest",
                 FirstStripWeights(0),
                 {{.8f, .4f, .2f}},
                 {{.2f, 0, 0}},
                 1e-6},
        StepCase{"WeightsBeyondTheRangeClampTheRecord",
                 With(FirstStripWeights(0), {{"CFr1"_key, 300}}),
                 {{.8f, .4f, .2f}, {.2f, .8f, .4f}},
                 {{1, 0, 0}, {.2f, 0, 0}},
                 1e-6},
        StepCase{"NegativeWeightsClampTheRecordAtZero",
                 FirstStripWeights(-100),
                 {{.8f, .4f, .2f}},
                 {{0, 0, 0}},
                 1e-6},
        StepCase{"OneSubtractiveStripLeavesTheOthersBlocking",
                 FirstStripWeights(50, FilmCode::CGsu),
                 {{.8f, .4f, .2f}},
                 {{0, 0, 0}},
                 1e-7},
        StepCase{"GreyTimesTheSumOfTheEnabledDyes",
                 With(DefaultStrips(true, true, false),
                      {{"CFd2"_key, QStringLiteral("RGB: 255 255 0 ")}}),
                 {{.4f, .4f, .4f}, {.7f, .7f, .7f}},
                 {{.8f, .4f, 0}, {1, .7f, 0}},
                 1e-6}));

}  // namespace
