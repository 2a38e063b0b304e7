#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "effects/EffectRender.h"
#include "effects/ResizeOperation.h"
#include "imaging/RenderException.h"

// The picture scaled by IMrs about the layer's centre, opaque black around it.
namespace {

using imaging_test::CountingTester;
using imaging_test::NeverAbort;
using imaging_test::RecordingSink;

// The resize of a render of `layer`, prepared from IMrs (1 unless set).
struct ResizeFixture {
    FilterParameters parameters;
    CountingTester tester;
    IntRect layer;

    explicit ResizeFixture(IntRect layer) : layer(layer) {
        parameters.SetParameter("IMrs"_key, 1.0);
    }

    // The pixels of `needed` resized within image, on `threads`.
    void Apply(Image<float>& image, IntRect const& needed, int threads = 1,
               AbortTester const* abort = nullptr) {
        RecordingSink none;
        ResizeOperation(parameters, layer)
            .Apply(image, OneRun(abort ? *abort : tester, none, threads, needed));
    }
    void Apply(Image<float>& image) { Apply(image, image.Bounds()); }
};

// The pixels asked for come out as in a resize of the whole working image,
// on any number of threads; the others keep their values.
TEST(ImageResize, ThePixelsAskedForAreTheWholeResizesOnAnyThreads) {
    for (double factor : {0.84, 1.3}) {
        ResizeFixture f(IntRect(0, 0, 300, 200));
        f.parameters.SetParameter("IMrs"_key, factor);
        Image<float> whole =
            imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
        Image<float> const before =
            imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
        f.Apply(whole);
        IntRect const needed(40, 30, 260, 120);
        NeverAbort never;  // asked from several threads
        for (int threads : {1, 3}) {
            Image<float> part =
                imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
            f.Apply(part, needed, threads, &never);
            EXPECT_EQ(imaging_test::Samples(Image<float>(part, needed)),
                      imaging_test::Samples(Image<float>(whole, needed)))
                << factor << ", " << threads;
            EXPECT_EQ(part.At(20, 150)[1], before.At(20, 150)[1]);
        }
    }
}

// A cancel stops a resize within its first rows.
TEST(ImageResize, AnswersACancel) {
    ResizeFixture f(IntRect(0, 0, 300, 200));
    f.parameters.SetParameter("IMrs"_key, 0.84);
    CountingTester cancel(1);
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 300, 200});
    EXPECT_THROW(f.Apply(image, image.Bounds(), 1, &cancel), RenderAbortException);
}

TEST(ImageResize, AtOneKeepsEveryValueClampedToTheUnitRange) {
    ResizeFixture f(IntRect(0, 0, 60, 40));
    Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgba(), {10, 5, 50, 35});
    image.At(20, 20)[1] = 1.5f;
    image.At(21, 20)[3] = -0.5f;
    auto expected = imaging_test::Samples(image);
    for (float& v : expected) v = std::min(1.0f, std::max(0.0f, v));
    f.Apply(image);
    EXPECT_EQ(imaging_test::Samples(image), expected);
}

// A factor a hair off 1 (a stored setting) scales the layer to itself: the
// picture is sampled at whole pixels and must come back as at exactly 1.
TEST(ImageResize, AFactorThatKeepsTheLayerSizeKeepsEveryValue) {
    for (double factor : {1.0 - 1e-9, 1.0 + 1e-9}) {
        ResizeFixture f(IntRect(0, 0, 60, 40));
        f.parameters.SetParameter("IMrs"_key, factor);
        Image<float> image =
            imaging_test::PatternImage<float>(imaging_test::Rgb(), {10, 5, 50, 35});
        auto const expected = imaging_test::Samples(image);
        f.Apply(image);
        EXPECT_EQ(imaging_test::Samples(image), expected) << factor;
    }
}

TEST(ImageResize, HalfSizeCentresThePictureInOpaqueBlack) {
    ResizeFixture f(IntRect(0, 0, 300, 200));
    f.parameters.SetParameter("IMrs"_key, 0.5);
    Image<float> image(imaging_test::Rgba(), IntRect(0, 0, 300, 200));
    imaging_test::Fill(image, [](int x, int, int c) { return c == 3 ? 0.5 : x / 300.0; });
    f.Apply(image);
    for (auto [x, y] : {std::pair{74, 100}, {225, 100}, {150, 49}, {150, 150}, {0, 0}}) {
        EXPECT_EQ(imaging_test::PixelAt(image, x, y), (std::vector<float>{0, 0, 0, 1}))
            << x << "," << y;
    }
    // Inside, the picture at twice the distance from the centre, alpha included.
    EXPECT_NEAR(image.At(100, 100)[0], 50.0f / 300.0f, 0.01f);
    EXPECT_NEAR(image.At(100, 100)[3], 0.5f, 1e-5);
}

TEST(ImageResize, OddSizesRoundTheScaledLayerAndTruncateTheOffset) {
    ResizeFixture f(IntRect(0, 0, 1001, 10));
    f.parameters.SetParameter("IMrs"_key, 0.5);
    Image<float> image =
        imaging_test::ConstantImage<float>(imaging_test::Rgb(), {0, 0, 1001, 10}, 0.75f);
    f.Apply(image);
    // 501 pixels of picture from x = 250.
    EXPECT_EQ(image.At(249, 5)[0], 0.0f);
    EXPECT_NEAR(image.At(250, 5)[0], 0.75f, 1e-5);
    EXPECT_NEAR(image.At(750, 5)[0], 0.75f, 1e-5);
    EXPECT_EQ(image.At(751, 5)[0], 0.0f);
}

TEST(ImageResize, FactorsOfZeroOrLessOrTooSmallLeaveOnlyTheBlackFrame) {
    for (double factor : {0.0, -1.0, 1e-9, std::numeric_limits<double>::quiet_NaN()}) {
        ResizeFixture f(IntRect(0, 0, 60, 40));
        f.parameters.SetParameter("IMrs"_key, factor);
        Image<float> image = imaging_test::PatternImage<float>(imaging_test::Rgb(), {0, 0, 60, 40});
        f.Apply(image);
        auto const samples = imaging_test::Samples(image);
        EXPECT_EQ(samples, std::vector<float>(samples.size(), 0.0f)) << factor;
    }
}

TEST(ImageResize, AHugeFactorShowsOnePixelOfThePicture) {
    ResizeFixture f(IntRect(0, 0, 60, 40));
    f.parameters.SetParameter("IMrs"_key, 1e12);
    Image<float> image =
        imaging_test::ConstantImage<float>(imaging_test::Rgb(), {0, 0, 60, 40}, 0.3f);
    f.Apply(image);
    EXPECT_NEAR(image.At(0, 0)[0], 0.3f, 1e-5);
    EXPECT_NEAR(image.At(59, 39)[2], 0.3f, 1e-5);
}

}  // namespace
