/*
 * Runs the steps of a Color Film task one at a time on small images, without a whole render around
 * them. It follows the order of the work: how the progress is shared out, the resize and the tone
 * step on a float working image, then the blend of that image back into an 8-bit, 16-bit or float
 * tile. The last tests check how stages hand a block out as a single task. The step tests share a
 * fixture whose record is both held by the task and passed to each step, so a setting changed
 * between two calls counts from the next call on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "pipelines/ColorFilmMainRenderStage.h"
#include "pipelines/ColorFilmMainRenderStageTask.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/FilmWorkingImage.h"
#include "pipelines/OneTaskPerBlock.h"
#include "pipelines/SetupRenderStage.h"

namespace {

using imaging_test::CountingTester;
using imaging_test::NeverAbort;
using imaging_test::RecordingSink;

// One setting of the optional effects and the share edges it must give. With all of them off, five
// shares of equal weight remain, each 1 / 5 = 0.2 wide, and the blur, the sharpening and the dust
// and scratches have equal edges: .8 to .8 twice, then 1 to 1.
struct ShareCase {
    char const* label;
    int blurOpacity;
    // Push counts towards the blur as well: 1.5 turns it on at a blur opacity of 0, which leaves
    // seven shares of 1 / 7 once scratches are on, and -3 turns it off at an opacity of 50.
    double push, sharpen;
    int dust, scratches;
    std::vector<double> bounds;  // nine edges of the eight shares
};

// GoogleTest finds this overload through the namespace of the struct, so it must stay beside it.
// Without it a failing row would be shown as raw bytes instead of its label.
void PrintTo(ShareCase const& c, std::ostream* os) {
    *os << c.label;
}

class ProgressShares : public testing::TestWithParam<ShareCase> {};

TEST_P(ProgressShares, DivideTheTaskByTheEffectsThatRun) {
    ShareCase const& c = GetParam();
    FilterParameters p;
    p.SetParameter("CFbo"_key, c.blurOpacity);
    p.SetParameter("BWpu"_key, c.push);
    p.SetParameter("CFsa"_key, c.sharpen);
    p.SetParameter("DSst"_key, c.dust);
    p.SetParameter("DSss"_key, c.scratches);
    ColorFilmProgressShares const shares(p);
    // The loop counter is cast to a share, so bounds must list the edges in the order of the Share
    // enumerators and hold one more entry than kShareCount.
    for (int i = 0; i < ColorFilmProgressShares::kShareCount; ++i) {
        auto const share = static_cast<ColorFilmProgressShares::Share>(i);
        EXPECT_NEAR(shares.From(share), c.bounds[i], 1e-12) << i;
        EXPECT_NEAR(shares.To(share), c.bounds[i + 1], 1e-12) << i;
    }
    // Compared without a tolerance: the last share must end at 1 itself, even where the widths are
    // sevenths that do not add up exactly in binary.
    EXPECT_EQ(shares.To(ColorFilmProgressShares::kDustAndScratches), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressShares,
    testing::Values(
        ShareCase{"NothingOptional", 0, 0, 0, 0, 0, {0, .2, .4, .6, .8, .8, .8, 1, 1}},
        ShareCase{"Everything", 30, 0, 10, 5, 0, {0, .125, .25, .375, .5, .625, .75, .875, 1}},
        ShareCase{"PushAloneBlurs",
                  0,
                  1.5,
                  0,
                  0,
                  7,
                  {0, 1 / 7., 2 / 7., 3 / 7., 4 / 7., 5 / 7., 5 / 7., 6 / 7., 1}},
        ShareCase{"NegativePushCancelsBlur", 50, -3, 0, 0, 0, {0, .2, .4, .6, .8, .8, .8, 1, 1}}));

// A bare task: the steps that read nothing but their arguments.
template <class T>
struct TaskFixture {
    // The record points at the two members above it and the task points at the record, so a
    // fixture must not be copied or moved: the copy would still work on the members of the first
    // one.
    FilterParameters parameters;
    CountingTester tester;
    RenderParameters<T> params;
    ColorFilmMainRenderStageTask<T> task{nullptr, &params};

    explicit TaskFixture(IntRect layer) {
        params.parameters = &parameters;
        params.abortTester = &tester;
        params.documentRect = layer;
        params.scaledLayerRect = layer;
        parameters.SetParameter("IMrs"_key, 1.0);
    }
};

// The pixels asked for come out as in a resize of the whole working image,
// on any number of threads; the others keep their values.
TEST(ImageResize, ThePixelsAskedForAreTheWholeResizesOnAnyThreads) {
    // One factor shrinks the picture and the other enlarges it, so pixels are fetched from farther
    // out than their own place in one case and from nearer the centre in the other.
    for (double factor : {0.84, 1.3}) {
        TaskFixture<unsigned char> f(IntRect(0, 0, 300, 200));
        f.parameters.SetParameter("IMrs"_key, factor);
        Image<float> whole =
            imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
        Image<float> const before =
            imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
        // The whole resize is the reference, so it runs before the thread count is changed and
        // while the counting tester is still in place.
        f.task.ImageResize(&f.params, whole, whole.Bounds());
        IntRect const needed(40, 30, 260, 120);
        NeverAbort never;  // asked from several threads
        f.params.abortTester = &never;
        for (int threads : {1, 3}) {
            f.params.threads = threads;
            Image<float> part =
                imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
            f.task.ImageResize(&f.params, part, needed);
            EXPECT_EQ(imaging_test::Samples(Image<float>(part, needed)),
                      imaging_test::Samples(Image<float>(whole, needed)))
                << factor << ", " << threads;
            // The pixel (20, 150) lies left of and below the rectangle asked for, which spans 40
            // to 260 across and 30 to 120 down.
            EXPECT_EQ(part.At(20, 150)[1], before.At(20, 150)[1]);
        }
    }
}

// A cancel stops a resize within its first rows.
TEST(ImageResize, AnswersACancel) {
    TaskFixture<unsigned char> f(IntRect(0, 0, 300, 200));
    f.parameters.SetParameter("IMrs"_key, 0.84);
    CountingTester cancel(1);
    f.params.abortTester = &cancel;
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
    EXPECT_THROW(f.task.ImageResize(&f.params, image, image.Bounds()), RenderAbortException);
}

// One colour sample is set above the range and one alpha sample below it, so the test shows that a
// factor of 1 still clamps, and that alpha is clamped too: 1.5 becomes 1 and -0.5 becomes 0.
TEST(ImageResize, AtOneKeepsEveryValueClampedToTheUnitRange) {
    TaskFixture<unsigned char> f(IntRect(0, 0, 60, 40));
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgba(), {10, 5, 50, 35});
    image.At(20, 20)[1] = 1.5f;
    image.At(21, 20)[3] = -0.5f;
    auto expected = imaging_test::Samples(image);
    for (float& v : expected) v = std::min(1.0f, std::max(0.0f, v));
    f.task.ImageResize(&f.params, image, image.Bounds());
    EXPECT_EQ(imaging_test::Samples(image), expected);
}

// A factor a hair off 1 (a stored setting) scales the layer to itself: the
// picture is sampled at whole pixels and must come back as at exactly 1.
TEST(ImageResize, AFactorThatKeepsTheLayerSizeKeepsEveryValue) {
    // The scaled width is 60 x (1 - 1e-9) = 59.99999994, or as much above 60, and both round to
    // 60. The comparison is exact, so even a slight blend with a neighbouring pixel would fail it.
    for (double factor : {1.0 - 1e-9, 1.0 + 1e-9}) {
        TaskFixture<unsigned char> f(IntRect(0, 0, 60, 40));
        f.parameters.SetParameter("IMrs"_key, factor);
        Image<float> image =
            imaging_test::PatternImage<float>(imaging_test::Rgb(), {10, 5, 50, 35});
        auto const expected = imaging_test::Samples(image);
        f.task.ImageResize(&f.params, image, image.Bounds());
        EXPECT_EQ(imaging_test::Samples(image), expected) << factor;
    }
}

// Half of 300 x 200 is 150 x 100, centred from (75, 50). The picture therefore covers x 75 to 224
// and y 50 to 149, and the first four points tested are the nearest ones outside each side.
TEST(ImageResize, HalfSizeCentresThePictureInOpaqueBlack) {
    TaskFixture<unsigned short> f(IntRect(0, 0, 300, 200));
    f.parameters.SetParameter("IMrs"_key, 0.5);
    Image<float> image(imaging_test::Rgba(), IntRect(0, 0, 300, 200));
    // The colour rises with x, so a sample tells which column it was read from: x = 100 lies 25
    // pixels into the picture, which is column 25 / 0.5 = 50, or 50 / 300.
    imaging_test::Fill(image, [](int x, int, int c) { return c == 3 ? 0.5 : x / 300.0; });
    f.task.ImageResize(&f.params, image, image.Bounds());
    for (auto [x, y] : {std::pair{74, 100}, {225, 100}, {150, 49}, {150, 150}, {0, 0}}) {
        EXPECT_EQ(imaging_test::PixelAt(image, x, y), (std::vector<float>{0, 0, 0, 1}))
            << x << "," << y;
    }
    // Inside, the picture at twice the distance from the centre, alpha included.
    EXPECT_NEAR(image.At(100, 100)[0], 50.0f / 300.0f, 0.01f);
    // The frame has an alpha of 1, so 0.5 here can only have come from the picture.
    EXPECT_NEAR(image.At(100, 100)[3], 0.5f, 1e-5);
}

// The scaled width is 1001 x 0.5 = 500.5, rounded to 501, and the picture starts at 250 and ends
// before 250 + 501 = 751. Checking both sides of each edge catches a picture that is one pixel too
// narrow, too wide or shifted.
TEST(ImageResize, OddSizesRoundTheScaledLayerAndTruncateTheOffset) {
    TaskFixture<unsigned char> f(IntRect(0, 0, 1001, 10));
    f.parameters.SetParameter("IMrs"_key, 0.5);
    Image<float> image =
        imaging_test::ConstantImage<float>(imaging_test::Rgb(), {0, 0, 1001, 10}, 0.75f);
    f.task.ImageResize(&f.params, image, image.Bounds());
    // 501 pixels of picture from x = 250.
    EXPECT_EQ(image.At(249, 5)[0], 0.0f);
    EXPECT_NEAR(image.At(250, 5)[0], 0.75f, 1e-5);
    EXPECT_NEAR(image.At(750, 5)[0], 0.75f, 1e-5);
    EXPECT_EQ(image.At(751, 5)[0], 0.0f);
}

TEST(ImageResize, FactorsOfZeroOrLessOrTooSmallLeaveOnlyTheBlackFrame) {
    // A factor of 1e-9 is positive, but 60 x 1e-9 rounds to a picture of no pixels. NaN compares
    // false with everything, so a test for factor <= 0 alone would let it through.
    for (double factor : {0.0, -1.0, 1e-9, std::numeric_limits<double>::quiet_NaN()}) {
        TaskFixture<float> f(IntRect(0, 0, 60, 40));
        f.parameters.SetParameter("IMrs"_key, factor);
        Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 60, 40});
        f.task.ImageResize(&f.params, image, image.Bounds());
        auto const samples = imaging_test::Samples(image);
        // The image has no alpha channel, so the black frame is zero in every sample.
        EXPECT_EQ(samples, std::vector<float>(samples.size(), 0.0f)) << factor;
    }
}

// The scaled width would be 60 x 1e12 = 6e13, far past what a 32-bit int can hold. The picture is
// a single value, so the corners show only that they hold picture and not the black frame.
TEST(ImageResize, AHugeFactorShowsOnePixelOfThePicture) {
    TaskFixture<float> f(IntRect(0, 0, 60, 40));
    f.parameters.SetParameter("IMrs"_key, 1e12);
    Image<float> image =
        imaging_test::ConstantImage<float>(imaging_test::Rgb(), {0, 0, 60, 40}, 0.3f);
    f.task.ImageResize(&f.params, image, image.Bounds());
    EXPECT_NEAR(image.At(0, 0)[0], 0.3f, 1e-5);
    EXPECT_NEAR(image.At(59, 39)[2], 0.3f, 1e-5);
}

TEST(GammaAndCurve, IdentityCurvesWithoutPushLeaveTheImageAndItsShareAlone) {
    TaskFixture<unsigned char> f(IntRect(0, 0, 20, 10));
    // All four curves have to be the identity, and the push unset, for the step to have nothing to
    // do.
    for (int c = 0; c < 4; ++c) {
        f.parameters.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                                  FilmRenderValues::IdentityToneCurveText(c));
    }
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 20, 10});
    auto const before = imaging_test::Samples(image);
    RecordingSink sink;
    ProgressRange range(&sink, 0.4, 0.6);
    f.task.GammaAndCurve(&f.params, range, image);
    EXPECT_EQ(imaging_test::Samples(image), before);
    // A step with nothing to do reports nothing at all, not even the end of its range.
    EXPECT_TRUE(sink.reports.empty());

    f.parameters.SetParameter("BWpu"_key, 1.5);  // master contrast 0.5
    f.task.GammaAndCurve(&f.params, range, image);
    EXPECT_NE(imaging_test::Samples(image), before);
    EXPECT_DOUBLE_EQ(sink.reports.back(), 0.6);
    EXPECT_EQ(static_cast<int>(sink.reports.size()), 10);
    // The tester has counted since the fixture was made, so exactly 10 polls for 10 rows also
    // shows that the first call, with nothing to change, did not poll.
    EXPECT_EQ(f.tester.polls, 10);  // once per row
}

// A gray picture has one colour channel: the step must not reach into the
// next pixels (or past the image) for a green and a blue.
TEST(GammaAndCurve, TouchesOnlyTheColourChannelsAPixelHas) {
    // Every pixel starts with the same value, so all must end with the same one. A step that also
    // wrote a second and a third channel would change some pixels more often than others, and the
    // samples would differ.
    TaskFixture<unsigned char> f(IntRect(0, 0, 6, 4));
    for (int c = 0; c < 4; ++c) {
        f.parameters.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                                  FilmRenderValues::IdentityToneCurveText(c));
    }
    f.parameters.SetParameter("BWpu"_key, 1.5);
    Image<float> image =
        imaging_test::ConstantImage<float>(imaging_test::Gray(), {0, 0, 6, 4}, 0.3f);
    RecordingSink sink;
    ProgressRange range(&sink, 0.0, 1.0);
    f.task.GammaAndCurve(&f.params, range, image);
    auto const samples = imaging_test::Samples(image);
    EXPECT_NE(samples[0], 0.3f);
    EXPECT_EQ(samples, std::vector<float>(samples.size(), samples[0]));
}

// Integer tiles are truncated when written back, so a value that came out of the float image a
// hair too low would drop by one. Each row of pixels holds every value of its type's range once: 0
// to 255, and 0 to 32768, which is full scale for 16 bits here.
TEST(WriteBack, EightAndSixteenBitValuesSurviveTheWorkingImage) {
    Image<unsigned char> bytes(imaging_test::Rgb(), IntRect(0, 0, 256, 1));
    imaging_test::Fill(bytes, [](int x, int, int) { return x; });
    Image<float> working(imaging_test::Rgb(), bytes.Bounds());
    FilmWorkingImage::Fill(bytes, working);
    auto const before = imaging_test::Samples(bytes);
    FilmWorkingImage::BlendIntoTile(working, bytes, 1.0f);
    EXPECT_EQ(imaging_test::Samples(bytes), before);

    Image<unsigned short> words(imaging_test::Rgb(), IntRect(0, 0, 32769, 1));
    imaging_test::Fill(words, [](int x, int, int) { return x; });
    Image<float> wide(imaging_test::Rgb(), words.Bounds());
    FilmWorkingImage::Fill(words, wide);
    auto const wordsBefore = imaging_test::Samples(words);
    FilmWorkingImage::BlendIntoTile(wide, words, 1.0f);
    EXPECT_EQ(imaging_test::Samples(words), wordsBefore);
}

// A working value blended at some intensity over a tile of zeros, and what each type of tile must
// then hold. For 0.8 at 0.5 the blend is 0.4: 0.4 x 255 = 102 in 8 bits, 0.4 x 32768 = 13107.2 cut
// to 13107 in 16 bits, and 0.4 itself in float.
struct BlendCase {
    float working, intensity;
    int byte, word;
    float value;
};

class WriteBackRule : public testing::TestWithParam<BlendCase> {};

TEST_P(WriteBackRule, ClampsAndTruncatesIntegersButNotFloats) {
    BlendCase const& c = GetParam();
    Image<float> working =
        imaging_test::ConstantImage<float>(imaging_test::Rgba(), {0, 0, 1, 1}, c.working);
    Image<unsigned char> byte =
        imaging_test::ConstantImage<unsigned char>(imaging_test::Rgba(), {0, 0, 1, 1}, 0);
    Image<unsigned short> word =
        imaging_test::ConstantImage<unsigned short>(imaging_test::Rgba(), {0, 0, 1, 1}, 0);
    Image<float> real =
        imaging_test::ConstantImage<float>(imaging_test::Rgba(), {0, 0, 1, 1}, 0.0f);
    FilmWorkingImage::BlendIntoTile(working, byte, c.intensity);
    FilmWorkingImage::BlendIntoTile(working, word, c.intensity);
    FilmWorkingImage::BlendIntoTile(working, real, c.intensity);
    // Each tile is read at a different channel, so the three checks together cover red, green and
    // blue.
    EXPECT_EQ(byte.At(0, 0)[0], c.byte);
    EXPECT_EQ(word.At(0, 0)[2], c.word);
    EXPECT_FLOAT_EQ(real.At(0, 0)[1], c.value);
    EXPECT_EQ(byte.At(0, 0)[3], 0);  // alpha keeps the tile's value
    EXPECT_EQ(real.At(0, 0)[3], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, WriteBackRule,
                         testing::Values(BlendCase{1.0f, 1.0f, 255, 32768, 1.0f},
                                         BlendCase{0.999f, 1.0f, 254, 32735, 0.999f},
                                         BlendCase{-0.2f, 1.0f, 0, 0, -0.2f},
                                         BlendCase{1.4f, 1.0f, 255, 32768, 1.4f},
                                         BlendCase{0.8f, 0.5f, 102, 13107, 0.4f},
                                         BlendCase{0.8f, 0.0f, 0, 0, 0.0f}));

TEST(OutputIntensity, IsIntnPercentUnlessTheResultGoesToANewLayer) {
    FilterParameters p;
    RenderParameters<unsigned char> params;
    params.parameters = &p;
    EXPECT_EQ(FilmWorkingImage::OutputIntensity(params), 0.0f);  // missing key
    p.SetParameter("Intn"_key, 50);
    EXPECT_FLOAT_EQ(FilmWorkingImage::OutputIntensity(params), 0.5f);
    // Intn is still 50 here, so the result of 1 shows that the flag overrides the parameter.
    params.applyingInNewLayer = true;
    EXPECT_EQ(FilmWorkingImage::OutputIntensity(params), 1.0f);
}

TEST(OneTaskPerBlock, TheTaskViewsTheWholeOutputWithTheThreadsOrHasNoTileWithoutOutput) {
    using Stage = ColorFilmMainRenderStage<unsigned char>;
    using Task = ColorFilmMainRenderStageTask<unsigned char>;
    // The record starts without an output, and the task must still be made, with a null tile.
    RenderParameters<unsigned char> params;
    Stage stage(nullptr);
    auto const alone = OneTaskPerBlock<unsigned char, Stage, Task>(8, &params, &stage);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(static_cast<Task&>(*alone[0]).tileImage, nullptr);

    params.output =
        std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), IntRect(10, 20, 12, 21));
    // A count of 0 threads must reach the task as 1, and 4 threads still give one task, which
    // carries the count itself.
    for (int threads : {0, 1, 4}) {
        auto const tasks = OneTaskPerBlock<unsigned char, Stage, Task>(threads, &params, &stage);
        ASSERT_EQ(tasks.size(), 1u);
        auto const& task = static_cast<Task&>(*tasks[0]);
        EXPECT_EQ(task.stage, &stage);
        EXPECT_EQ(task.parameters, &params);
        EXPECT_EQ(task.threads, std::max(1, threads));
        ASSERT_NE(task.tileImage, nullptr);
        EXPECT_EQ(task.tileImage->Bounds(), params.output->Bounds());
        // The tile borrows the output's pixels, so what the task writes lands in the output
        // directly, and the output must outlive the task.
        EXPECT_FALSE(task.tileImage->buffer.ownsData);
        EXPECT_EQ(task.tileImage->Data(), params.output->Data());
    }
}

}  // namespace

namespace {

// The task has no progress object and the stage claims 0 of the total, so the setup does not move
// the progress on.
TEST(SetupRenderStage, OneTaskWhateverTheThreadsAndNoShareOfProgress) {
    SetupRenderStage<unsigned short> stage(nullptr);
    RenderParameters<unsigned short> params;
    for (int threads : {1, 16}) {
        auto const tasks = stage.DivideIntoTasks(threads, &params);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->parameters, &params);
        EXPECT_EQ(tasks[0]->Progress(), nullptr);
    }
    EXPECT_EQ(stage.StageProgress(&params), 0.0);
}

}  // namespace
