/*
 * Checks the steps that turn a colour image into a toned gray one: mixing the channels into a gray
 * working image, bending that by a curve, adding grain by tone, and tinting the result into a
 * tile. GrayFixture holds the settings, abort tester and progress sink the steps share; a test
 * sets the keys it cares about, then runs a step. Each operation is built anew for its Apply call,
 * so keys must be set before that call. Expected values are written out as numbers, except for
 * grain, where they come from a noise field built with matching arguments.
 */
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "effects/EffectRender.h"
#include "effects/FBMField.h"
#include "effects/FilmRenderValues.h"
#include "effects/GrayGrainTone.h"
#include "effects/GrayOperations.h"
#include "effects/ToneOperation.h"
#include "imaging/ZkColor.h"

// The operations that make, grain and tone the gray image of a Black and
// White look.
namespace {

using imaging_test::CountingTester;
using imaging_test::RecordingSink;

QString ColorText(unsigned char r, unsigned char g, unsigned char b) {
    ZkColor color;
    color.SetRGB(r, g, b);
    return color.GetComponentsAsText();
}

// The keys the gray operations read, at their registered defaults, and one
// application's abort tester and progress.
struct GrayFixture {
    FilterParameters keys;
    CountingTester tester;
    RecordingSink sink;

    // The identity curves make the curve step a no-op until a test changes something. The ink
    // strengths (BW1s, BW2s) and the grain keys are not set here, so a test that wants a tint or
    // grain must set them itself.
    GrayFixture() {
        keys.SetParameter("BWcm"_key, QStringLiteral("33.33 33.33 33.33 1"));
        keys.SetParameter("Intn"_key, 100);
        keys.SetParameter("BW1c"_key, ColorText(60, 30, 0));
        keys.SetParameter("BW2c"_key, ColorText(0, 0, 60));
        keys.SetParameter("BW1p"_key, 50);
        keys.SetParameter("BW2p"_key, 50);
        for (int c = 0; c < 4; ++c) {
            keys.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                              FilmRenderValues::IdentityToneCurveText(c));
        }
    }

    OperationRun Run() { return OneRun(tester, sink); }

    // The gray of input's pixels in work.
    template <class T>
    void ToGray(Image<T> const& input, Image<float>& work) {
        GrayConversionOperation<T>(keys).Apply(input, work, Run());
    }
    // work toned into tile at intensity k.
    template <class T>
    void Tone(Image<float> const& work, Image<T>& tile, float k) {
        InkToningOperation<T>(keys, k).Apply(work, tile, Run());
    }
};

Image<float> GrayWork(IntRect const& rect, float value) {
    return imaging_test::ConstantImage<float>(imaging_test::Gray(), rect, value);
}

// Colour and expected gray run 0..1, and contrast goes to IRco. The first three numbers of the
// mixer text are percentages: 33.33 weighs its channel by 0.3333.
struct GrayCase {
    char const* label;
    float red, green, blue;
    int contrast;
    char const* mixer;
    float gray;
};

// googletest finds this through the argument's namespace and prints the label in place of the
// struct's raw bytes.
void PrintTo(GrayCase const& c, std::ostream* os) {
    *os << c.label;
}

// The Table prefix below makes these cases the suite Table/ConvertToGray. That keeps them apart
// from the plain TESTs named ConvertToGray, since googletest refuses two fixture classes in one
// suite.
class ConvertToGray : public testing::TestWithParam<GrayCase> {};

TEST_P(ConvertToGray, MixesTheChannelsAndAppliesTheColourContrast) {
    GrayCase const& c = GetParam();
    GrayFixture f;
    // A rectangle away from the origin catches positions taken relative to the buffer instead of
    // the document.
    Image<float> input(imaging_test::Rgb(), IntRect(3, 4, 5, 5));
    imaging_test::Fill(
        input, [&](int, int, int k) { return k == 0 ? c.red : (k == 1 ? c.green : c.blue); });
    f.keys.SetParameter("IRco"_key, c.contrast);
    f.keys.SetParameter("BWcm"_key, QString::fromLatin1(c.mixer));
    // No gray can be -1, so a pixel the conversion skipped cannot pass as a result.
    Image<float> work = GrayWork(IntRect(3, 4, 5, 5), -1.0f);
    f.ToGray(input, work);
    EXPECT_NEAR(work.At(3, 4)[0], c.gray, 2e-4);
    EXPECT_EQ(work.At(4, 4)[0], work.At(3, 4)[0]);
}

// A text the mixer cannot take leaves the registered default's weights.
constexpr float kFallbackMix = 0.3333f * 1.2f;

// Each gray is the weighted channel sum clamped to 0..1, with contrast applied where it is not 0.
// DefaultMix is 0.3333 * (0.2 + 0.4 + 0.6) = 0.39996. WordsTakeTheDefaultWeight replaces just the
// two unreadable weights: 0.3333 * 0.2 + 0.5 * 0.4 + 0.3333 * 0.6 = 0.46664. A wrong number of
// fields, in contrast, drops the whole text. In the last case 250 and -120 become 100 and -100, so
// 0.2 - 0.6 is negative and clamps to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvertToGray,
    testing::Values(
        GrayCase{"DefaultMix", 0.2f, 0.4f, 0.6f, 0, "33.33 33.33 33.33 1", 0.39996f},
        GrayCase{"PureBlueDarkens", 0, 0, 1, 50, "33.33 33.33 33.33 1", 0.19257f},
        GrayCase{"PureYellowLightens", 1, 1, 0, 50, "33.33 33.33 33.33 1", 0.80867f},
        GrayCase{"NeutralGrayIgnoresContrast", 0.5f, 0.5f, 0.5f, 100, "33.33 33.33 33.33 1",
                 0.49995f},
        GrayCase{"SumAboveOneClamps", 1, 1, 1, 0, "100 100 100 1", 1.0f},
        GrayCase{"NegativeWeightOnGreen", 0, 1, 0, 0, "-50 150 0 1", 1.0f},
        GrayCase{"NegativeWeightOnRed", 1, 0, 0, 0, "-50 150 0 0", 0.0f},
        GrayCase{"ThreeFieldsFallBack", 0.2f, 0.4f, 0.6f, 0, "50 50 50", kFallbackMix},
        GrayCase{"FiveFieldsFallBack", 0.2f, 0.4f, 0.6f, 0, "50 50 50 1 2", kFallbackMix},
        GrayCase{"DoubleSpaceFallsBack", 0.2f, 0.4f, 0.6f, 0, "50  50 50 1", kFallbackMix},
        GrayCase{"EmptyTextFallsBack", 0.2f, 0.4f, 0.6f, 0, "", kFallbackMix},
        // A weight is held to the sliders' -100..100; what is no number takes
        // the default's weight.
        GrayCase{"WordsTakeTheDefaultWeight", 0.2f, 0.4f, 0.6f, 0, "x 50 y 1", 0.46664f},
        GrayCase{"NonFiniteTakesTheDefaultWeight", 0.2f, 0.4f, 0.6f, 0, "nan inf -inf 1",
                 kFallbackMix},
        GrayCase{"HugeWeightIsTheSlidersEnd", 0.2f, 0.4f, 0.6f, 0, "1e300 0 0 1", 0.2f},
        GrayCase{"BeyondFloatIsTheSlidersEnd", 0.2f, 0.4f, 0.6f, 0, "0 1e39 0 1", 0.4f},
        GrayCase{"HugeNegativeWeightIsTheSlidersEnd", 0.2f, 0.4f, 0.6f, 0, "-1e300 100 0 1", 0.2f},
        GrayCase{"WeightBeyondTheSlidersIsTheirEnd", 0.2f, 0.4f, 0.6f, 0, "250 0 -120 0", 0.0f}));

TEST(ConvertToGray, AGraySourcePassesAsItIsWithItsAlpha) {
    PixelOrganization const grayAlpha(kColorSpaceGray, 1, true);
    GrayFixture f;
    Image<unsigned char> input(grayAlpha, IntRect(0, 0, 4, 2));
    imaging_test::Fill(input, [](int x, int, int c) { return c == 0 ? 60 * x : 200; });
    // Settings that would change a colour image strongly: a gray source must ignore both the mixer
    // and the contrast and be scaled to 0..1 alone.
    f.keys.SetParameter("BWcm"_key, QStringLiteral("100 0 0 1"));
    f.keys.SetParameter("IRco"_key, 100);
    Image<float> work(grayAlpha, IntRect(0, 0, 4, 2));
    f.ToGray(input, work);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(work.At(x, 1)[0], 60 * x / 255.0f);
        EXPECT_EQ(work.At(x, 1)[1], 200 / 255.0f);
    }
    EXPECT_EQ(f.sink.reports.back(), 1.0);
    // The image has two rows, and the abort tester is polled once for each.
    EXPECT_EQ(f.tester.polls, 2);
}

TEST(ApplyCurve, PushProcessingBendsTheMasterCurve) {
    GrayFixture f;
    Image<float> work = GrayWork(IntRect(0, 0, 2, 1), 0.0f);
    work.At(0, 0)[0] = 0.25f;
    work.At(1, 0)[0] = 0.75f;
    // With nothing to bend, the operation returns without touching a pixel or reporting progress.
    // The second run relies on that, as it starts from the same working image.
    GrayCurveOperation(f.keys).Apply(work, f.Run());  // identity curves, no push
    EXPECT_EQ(work.At(0, 0)[0], 0.25f);
    EXPECT_TRUE(f.sink.reports.empty());

    f.keys.SetParameter("BWpu"_key, 3.0);  // master contrast 1
    GrayCurveOperation(f.keys).Apply(work, f.Run());
    // The push darkens the dark gray and lightens the light one by the same 0.125, so the curve
    // stays symmetric around 0.5.
    EXPECT_NEAR(work.At(0, 0)[0], 0.125f, 1e-5);
    EXPECT_NEAR(work.At(1, 0)[0], 0.875f, 1e-5);
    EXPECT_EQ(f.sink.reports, std::vector<double>{1.0});
}

// The strengths are percentages for the dark, middle and light grays. The expected change of a
// pixel is weight * gain * shaped noise, clamped so that the gray stays in 0..1.
struct GrainCase {
    char const* label;
    float gray;
    double shadow, midtone, highlight;
    int roughness;
    float weight;  // the band weight of the gray at strength 100
    float gain;
    float midpoint;  // of the curve that shapes the noise
};

void PrintTo(GrainCase const& c, std::ostream* os) {
    *os << c.label;
}

class ApplyGrain : public testing::TestWithParam<GrainCase> {};

// The noise of the field every task builds alike, shaped by the bias curve
// through (0.5, t) worked out by hand.
float Shaped(float n, float t) {
    // The formula divides by t - 0.5, so the straight curve needs its own exit. For t = 0.2, beta
    // is -0.3333 and gamma 0.4444: a noise of 0.5 becomes 0.4444 / 0.8333 - 0.3333 = 0.2, while 0
    // and 1 stay where they are. The sign is put back at the end, so both signs are shaped alike.
    if (t == 0.5f) return n;
    float const beta = 0.5f * t / (t - 0.5f), gamma = beta * (beta - 1.0f);
    float const m = std::fabs(n);
    float const f = std::clamp(gamma / ((1.0f - m) - beta) + beta, 0.0f, 1.0f);
    return n < 0 ? -f : f;
}

TEST_P(ApplyGrain, MovesEachGrayByItsToneBandsStrength) {
    GrainCase const& c = GetParam();
    // The noise belongs to document positions: the loop below samples it at the absolute x and y,
    // not from this rectangle's corner.
    IntRect const rect(100, 200, 164, 232);
    GrayFixture f;
    RenderRecord<unsigned char> record;
    record.documentRect = record.scaledLayerRect = rect;
    record.seed = 77;
    f.keys.SetParameter("CGau"_key, false);
    f.keys.SetParameter("CGsa"_key, 3.0);
    f.keys.SetParameter("CGst"_key, 100.0);
    f.keys.SetParameter("CGsh"_key, c.shadow);
    f.keys.SetParameter("CGmi"_key, c.midtone);
    f.keys.SetParameter("CGhi"_key, c.highlight);
    f.keys.SetParameter("CGgo"_key, c.roughness);
    Image<float> work = GrayWork(rect, c.gray);
    GrayGrainOperation(f.keys, OperationFrame::Of(record)).Apply(work, f.Run());

    // Cell size 3 matches CGsa, and 77 is the record's seed. A change to how the operation sets up
    // its field must be repeated here.
    FBMField<float> const field({3.0f, 3.0f}, 1.0f, 77, 1.0f, false, {0, 0}, true, 0.5f, 5);
    int moved = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            float const n = field.OctaveSum({static_cast<float>(x), static_cast<float>(y)});
            float const expected =
                std::clamp(c.gray + c.weight * c.gain * Shaped(n, c.midpoint), 0.0f, 1.0f);
            ASSERT_NEAR(work.At(x, y)[0], expected, 1e-5) << x << "," << y;
            moved += work.At(x, y)[0] != c.gray;
        }
    }
    // More than 512 of the 2048 pixels must move. On black, negative noise clamps back to 0, so
    // about half of them cannot.
    EXPECT_GT(moved, rect.Width() * rect.Height() / 4);  // black and white move one way
    EXPECT_EQ(f.tester.polls, rect.Height());
}

// A gray between two bands mixes their strengths: at 0.25, half of 20 and half of 60 percent give
// 0.1 + 0.3 = 0.4. Roughness 0, 50 and 100 go with midpoints 0.2, 0.5 and 0.8, and the gains fit
// 0.3 / (0.5 + midpoint), as in 0.3 / 0.7 = 0.42857.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyGrain,
    testing::Values(
        GrainCase{"MiddleGrayTakesTheMidtoneStrength", 0.5f, 90, 40, 70, 50, 0.4f, 0.3f, 0.5f},
        GrainCase{"QuarterGrayTakesHalfOfShadowsAndMidtones", 0.25f, 20, 60, 90, 50, 0.4f, 0.3f,
                  0.5f},
        GrainCase{"BlackTakesTheShadowStrength", 0.0f, 30, 80, 80, 50, 0.3f, 0.3f, 0.5f},
        GrainCase{"WhiteTakesTheHighlightStrength", 1.0f, 80, 80, 30, 50, 0.3f, 0.3f, 0.5f},
        GrainCase{"NoRoughnessRaisesTheGainAndFlattensTheNoise", 0.5f, 0, 50, 0, 0, 0.5f,
                  0.42857146f, 0.2f},
        GrainCase{"FullRoughness", 0.5f, 0, 50, 0, 100, 0.5f, 0.23076923f, 0.8f}));

TEST(ApplyGrain, WithoutStrengthNothingChanges) {
    GrayFixture f;
    // The band strengths are set but the overall strength CGst is not, and that alone must stop
    // the operation before it reports progress.
    f.keys.SetParameter("CGsh"_key, 25.0);
    f.keys.SetParameter("CGmi"_key, 35.0);
    RenderRecord<float> record;
    record.documentRect = record.scaledLayerRect = IntRect(0, 0, 8, 8);
    Image<float> work = GrayWork(IntRect(0, 0, 8, 8), 0.5f);
    GrayGrainOperation(f.keys, OperationFrame::Of(record)).Apply(work, f.Run());
    EXPECT_EQ(imaging_test::Samples(work), std::vector<float>(64, 0.5f));
    EXPECT_TRUE(f.sink.reports.empty());
}

TEST(ApplyGrain, FourAtOnceGivesThePixelByPixelBits) {
    // Grays at and around every band edge and beyond 0..1, noise of both
    // signs, zeros of both signs and values that are not numbers.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    std::vector<float> grays = {-0.6f, -0.5f, -0.25f, -0.0f, 0.0f,         1e-30f,
                                0.25f, 0.5f,  0.75f,  1.0f,  1.0f + 1e-7f, 1.25f,
                                1.5f,  1.6f,  nan,    inf,   -inf,         0.999f};
    std::vector<float> const noises = {-1.0f, -0.5f, -0.0f,  0.0f,  0.3f,  1.0f,
                                       nan,   -nan,  0.999f, 0.07f, -0.61f};
    for (int i = 0; i <= 160; ++i) grays.push_back(-0.05f + 0.0101f * static_cast<float>(i));
    std::vector<float> gray, noise;
    for (float v : grays) {
        for (float n : noises) {
            gray.push_back(v);
            noise.push_back(n);
        }
    }
    int const count = static_cast<int>(gray.size()) - 1;  // odd, with a tail
    for (float midpoint : {0.5f, 0.2f, 0.35f, 0.8f}) {
        GrayGrainOperation::Tone const tone{0.3f, 0.5f, 0.2f, 0.4f,
                                            BlackAndWhiteShapes::Midpoint(midpoint)};
        for (int step : {1, 2}) {
            // With step 2 the 9s stand for a second sample beside each gray, such as alpha, which
            // ApplyRow must leave alone.
            std::vector<float> row(gray.size() * step, 9.0f);
            for (std::size_t i = 0; i < gray.size(); ++i) row[i * step] = gray[i];
            tone.ApplyRow(row.data(), step, noise.data(), count);
            for (int i = 0; i < count; ++i) {
                // Comparing bits lets equal NaNs match and tells 0 from -0; a plain float
                // comparison does neither.
                ASSERT_EQ(imaging_test::FloatBits(row[i * step]),
                          imaging_test::FloatBits(tone.Apply(gray[i], noise[i])))
                    << "gray " << gray[i] << " noise " << noise[i] << " midpoint " << midpoint;
                if (step == 2) {
                    ASSERT_EQ(row[i * step + 1], 9.0f);
                }
            }
            // The pixel just past count must not be written.
            EXPECT_EQ(row[count * step], gray[count]);
        }
    }
}

// Strengths and positions are percentages for the two inks, whose colours come from GrayFixture;
// rgb is the toned colour in 0..1.
struct InkCase {
    char const* label;
    int strength1, position1, strength2, position2;
    float gray;
    float rgb[3];
};

void PrintTo(InkCase const& c, std::ostream* os) {
    *os << c.label;
}

class ApplyInkColor : public testing::TestWithParam<InkCase> {};

TEST_P(ApplyInkColor, TonesTheGrayWithTheInks) {
    InkCase const& c = GetParam();
    GrayFixture f;
    f.keys.SetParameter("BW1s"_key, c.strength1);
    f.keys.SetParameter("BW1p"_key, c.position1);
    f.keys.SetParameter("BW2s"_key, c.strength2);
    f.keys.SetParameter("BW2p"_key, c.position2);
    Image<float> tile(imaging_test::Rgba(), IntRect(0, 0, 1, 1));
    imaging_test::Fill(tile, [](int, int, int) { return 0.9f; });
    f.Tone(GrayWork(IntRect(0, 0, 1, 1), c.gray), tile, 1.0f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(tile.At(0, 0)[k], c.rgb[k], 6e-4) << k;
    EXPECT_EQ(tile.At(0, 0)[3], 0.9f);  // alpha keeps the source copy
}

// Ink 1 is (60, 30, 0) and ink 2 is (0, 0, 60). A single ink at position 50 leaves black and white
// as they are. With the inks at 25 and 75, black takes half of ink 1: 60 / 255 / 2 = 0.118 and 30
// / 255 / 2 = 0.059, and nothing of ink 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ApplyInkColor,
    testing::Values(InkCase{"NoInkGivesTheGray", 0, 50, 0, 50, 0.3f, {0.3f, 0.3f, 0.3f}},
                    InkCase{"OneInkAtItsPosition", 100, 50, 0, 50, 0.5f, {0.541f, 0.471f, 0.4f}},
                    InkCase{"OneInkInTheShadows", 100, 50, 0, 50, 0.25f, {0.319f, 0.272f, 0.225f}},
                    InkCase{"OneInkInTheLights", 100, 50, 0, 50, 0.75f, {0.722f, 0.699f, 0.675f}},
                    InkCase{"OneInkLeavesBlack", 100, 50, 0, 50, 0.0f, {0, 0, 0}},
                    InkCase{"OneInkLeavesWhite", 100, 50, 0, 50, 1.0f, {1, 1, 1}},
                    InkCase{"TwoInksMixByWeight", 100, 25, 100, 75, 0.5f, {0.484f, 0.442f, 0.457f}},
                    InkCase{"TwoInksInTheBlack", 100, 25, 100, 75, 0.0f, {0.118f, 0.059f, 0.0f}}));

TEST(ApplyInkColor, AtZeroIntensityTheTileKeepsItsSourceCopy) {
    GrayFixture f;
    f.keys.SetParameter("BW1s"_key, 100);
    Image<unsigned short> tile(imaging_test::Rgb(), IntRect(0, 0, 3, 2));
    imaging_test::Fill(tile, imaging_test::PatternValue<unsigned short>);
    auto const before = imaging_test::Samples(tile);
    Image<float> const work = GrayWork(IntRect(0, 0, 3, 2), 0.5f);
    f.Tone(work, tile, 0.0f);
    EXPECT_EQ(imaging_test::Samples(tile), before);

    // The second run shows that the intensity, not the setup, held the first one back. The result
    // is OneInkAtItsPosition's colour with full scale at 32768: 17733 / 32768 = 0.541.
    f.Tone(work, tile, 1.0f);
    EXPECT_EQ(imaging_test::PixelAt(tile, 2, 1),
              (std::vector<unsigned short>{17733, 15420, 13107}));
}

TEST(ApplyInkColor, AGrayTileIgnoresTheInks) {
    GrayFixture f;
    f.keys.SetParameter("BW1s"_key, 100);
    f.keys.SetParameter("BW2s"_key, 100);
    Image<unsigned char> tile(imaging_test::Gray(), IntRect(0, 0, 2, 2));
    f.Tone(GrayWork(IntRect(0, 0, 2, 2), 0.3f), tile, 1.0f);
    // 0.3 * 255 is 76.5, stored as 76.
    EXPECT_EQ(imaging_test::Samples(tile), std::vector<unsigned char>(4, 76));
}

// A selection that cuts through a tile leaves a working image smaller than
// the tile: the pixels it does not cover keep their source copy, and nothing
// is read beyond it.
TEST(ApplyInkColor, TilePixelsOutsideTheWorkingImageKeepTheirValues) {
    for (PixelOrganization const& layout : {imaging_test::Gray(), imaging_test::Rgb()}) {
        GrayFixture f;
        Image<unsigned char> tile(layout, IntRect(0, 0, 6, 4));
        imaging_test::Fill(tile, [](int, int, int) { return 9; });
        f.Tone(GrayWork(IntRect(2, 1, 5, 3), 1.0f), tile, 1.0f);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 6; ++x) {
                bool const inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                EXPECT_EQ(tile.At(x, y)[0], inside ? 255 : 9) << x << "," << y;
            }
        }
        // Polling follows the two rows that the working image covers, not the tile's four.
        EXPECT_EQ(f.tester.polls, 2);
    }
}

}  // namespace
