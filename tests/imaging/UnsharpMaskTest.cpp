/*
 * Checks the unsharp mask on small float images, against a separately computed Gaussian blur or
 * against values worked out by hand. The mask works in place: `result` goes in holding the image
 * to blur and comes out sharpened inside the rect and only blurred outside it. Tests that pass
 * sigma 0 choose the blurred value themselves, which makes the arithmetic predictable. The others
 * cover progress reports, spreading over threads and cancelling.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "imaging/GaussianBlur.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/UnsharpMask.h"

namespace {

using namespace imaging_test;
using ZkImageUtils::UnsharpMask;

TEST(UnsharpMask, AmountZeroRestoresTheSourceInsideRectAndKeepsTheBlurOutside) {
    IntRect const bounds{0, 0, 16, 12}, rect{3, 2, 11, 9};
    auto const source = PatternImage<float>(Rgb(), bounds);
    // The mask blurs this image itself, so it starts with the same pattern as the source;
    // `blurred` gets an equal blur on its own as the reference.
    auto result = PatternImage<float>(Rgb(), bounds);
    auto blurred = PatternImage<float>(Rgb(), bounds);
    CountingTester tester;
    GaussianBlur(blurred, 1.5, tester, true, nullptr, 0, 1);
    EXPECT_EQ(UnsharpMask(source, result, rect, 1.5, 0.0, 0.0, false, tester, nullptr, 0, 1),
              kZkSuccess);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            // The rect is half-open: columns 3 to 10 and rows 2 to 8 must equal the source, while
            // column 11 and row 9 already hold the blur.
            bool const inside =
                x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            EXPECT_EQ(PixelAt(result, x, y), PixelAt(inside ? source : blurred, x, y));
        }
    }
}

// With sigma below 0.01 the blur leaves `result` alone, so it can be given the
// "blurred" value directly and the difference to the source is known.
struct ThresholdCase {
    double threshold;
    double low, high;  // bounds of the sharpened sample; source 0.5, blur 0.4, amount 1
};

class UnsharpThreshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(UnsharpThreshold, BlendsTheSharpeningAroundTheThreshold) {
    auto const source = ConstantImage<float>(Gray(), {0, 0, 2, 2}, 0.5f);
    auto result = ConstantImage<float>(Gray(), {0, 0, 2, 2}, 0.4f);
    CountingTester tester;
    UnsharpMask(source, result, result.Bounds(), 0.0, 1.0, GetParam().threshold, false, tester,
                nullptr, 0, 1);
    EXPECT_GE(result.At(1, 1)[0], GetParam().low);
    EXPECT_LE(result.At(1, 1)[0], GetParam().high);
}

// Source minus blur is 0.5 - 0.4 = 0.1, so the full mask gives 0.5 + 1 * 0.1 = 0.6 and half of it
// 0.55. The narrow ranges leave room for float rounding; the last case must be exactly 0.5.
INSTANTIATE_TEST_SUITE_P(
    Examples, UnsharpThreshold,
    testing::Values(ThresholdCase{0.1, 0.5499, 0.5501},     // at the threshold: half
                    ThresholdCase{0.0, 0.55, 0.5999},       // threshold 0: at least half
                    ThresholdCase{-1.0, 0.59999, 0.60001},  // far above: the full unsharp mask
                    ThresholdCase{1.0, 0.5, 0.5}));         // far below: the source

TEST(UnsharpMask, BrightnessModeScalesTheColourChannelsByTheSharpenedBrightness) {
    auto source = ConstantImage<float>(Rgba(), {0, 0, 2, 1}, 0.5f);
    // With sigma 0 the two pixels do not mix, so this one reaches the scaling with a source
    // brightness of exactly 0, which cannot serve as a divisor.
    source.At(1, 0)[0] = source.At(1, 0)[1] = source.At(1, 0)[2] = 0.0f;  // brightness 0
    auto result = ConstantImage<float>(Rgba(), {0, 0, 2, 1}, 0.4f);
    CountingTester tester;
    UnsharpMask(source, result, result.Bounds(), 0.0, 1.0, -1.0, true, tester, nullptr, 0, 1);
    // The brightness becomes 0.5 + 1 * (0.5 - 0.4) = 0.6, and equal channels scaled to it all land
    // there.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(result.At(0, 0)[c], 0.6f, 1e-6);
    EXPECT_EQ(result.At(0, 0)[3], 0.4f);  // alpha keeps the blurred value
    EXPECT_EQ(PixelAt(result, 1, 0), (std::vector<float>{0, 0, 0, 0.4f}));
}

TEST(UnsharpMask, BrightnessModeWritesOnlyTheBrightnessChannelOfHsb) {
    PixelOrganization const hsb(kColorSpaceHSB, 3, false);
    auto const source = ConstantImage<float>(hsb, {0, 0, 1, 1}, 0.5f);
    auto result = ConstantImage<float>(hsb, {0, 0, 1, 1}, 0.4f);
    CountingTester tester;
    UnsharpMask(source, result, result.Bounds(), 0.0, 1.0, -1.0, true, tester, nullptr, 0, 1);
    EXPECT_EQ(result.At(0, 0)[0], 0.4f);
    EXPECT_EQ(result.At(0, 0)[1], 0.4f);
    EXPECT_NEAR(result.At(0, 0)[2], 0.6f, 1e-6);
}

TEST(UnsharpMask, EmptyRectOnlyBlursAndProgressEndsAtTo) {
    auto const source = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    auto result = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    auto blurred = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    CountingTester tester;
    RecordingSink sink;
    UnsharpMask(source, result, IntRect{}, 2.0, 1.0, 0.0, false, tester, &sink, 0, 1);
    GaussianBlur(blurred, 2.0, tester, true, nullptr, 0, 1);
    EXPECT_EQ(Samples(result), Samples(blurred));
    // Without rows to sharpen, the reports stop within the blur's half of the range.
    EXPECT_LT(sink.reports.back(), 0.5);

    // The sink is used again, so the first run's reports must go before sizes and indexes describe
    // the second.
    sink.reports.clear();
    auto again = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    UnsharpMask(source, again, IntRect{2, 2, 6, 6}, 2.0, 1.0, 0.0, false, tester, &sink, 0, 1);
    // The blur makes 48 reports and each of the rect's four rows one. The ASSERT ends the test on
    // a mismatch, so index 48 below is not read past the end.
    ASSERT_EQ(sink.reports.size(), 3u * 16 + 4);
    // The rows share the upper half of the range: 0.5 + 0.5 * 1 / 4 = 0.625.
    EXPECT_DOUBLE_EQ(sink.reports[48], 0.625);  // first sharpened row of four
    EXPECT_EQ(sink.reports.back(), 1.0);
}

TEST(UnsharpMask, SpreadOverThreadsGivesTheSameSamples) {
    IntRect const bounds{0, 0, 90, 70}, rect{4, 3, 85, 66};
    auto const source = PatternImage<float>(Rgb(), bounds);
    for (bool const brightnessOnly : {false, true}) {
        auto alone = PatternImage<float>(Rgb(), bounds);
        auto spread = PatternImage<float>(Rgb(), bounds);
        NeverAbort tester;
        UnsharpMask(source, alone, rect, 2.5, 0.8, 0.01, brightnessOnly, tester, nullptr, 0, 1);
        // Progress may come from any of the blur's threads.
        LockedRecordingSink sink;
        UnsharpMask(source, spread, rect, 2.5, 0.8, 0.01, brightnessOnly, tester, &sink, 0, 1, 4);
        // The samples must be equal, not merely close, so the split into threads may not change
        // any rounding.
        EXPECT_EQ(Samples(spread), Samples(alone)) << brightnessOnly;
        // The lock is declared after the sink, so it is released before the mutex is destroyed.
        std::lock_guard lock(sink.mutex);
        ASSERT_FALSE(sink.reports.empty());
        EXPECT_EQ(sink.reports.back(), 1.0);
    }
}

TEST(UnsharpMask, CancelDuringTheBlurLeavesAsException) {
    auto const source = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    auto result = PatternImage<float>(Rgb(), {0, 0, 8, 8});
    CountingTester tester(5);
    // A cancel passes through the mask as an exception, not as a return code.
    EXPECT_THROW(
        UnsharpMask(source, result, result.Bounds(), 2.0, 1.0, 0.0, false, tester, nullptr, 0, 1),
        RenderAbortException);
}

}  // namespace
