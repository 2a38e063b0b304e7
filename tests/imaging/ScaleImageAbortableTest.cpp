/*
 * Checks the scalers that can be aborted and that report progress. ScaleImage compares the two
 * sizes and copies, shrinks with a weighted window, or stretches by interpolation, one axis per
 * pass when both change. The tests work out single samples by hand, run constant images through
 * the combinations of axes, and watch the tester and sink to see when work stops and how the
 * progress range is divided.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImageAbortable.h"

namespace {

using namespace imaging_test;

template <class T>
Image<T> GrayRow(std::vector<double> const& samples, int left = 0) {
    Image<T> image(Gray(), {left, 0, left + static_cast<int>(samples.size()), 1});
    // Fill passes image coordinates, so left is subtracted to index the samples from 0.
    Fill(image, [&](int x, int, int) { return samples[x - left]; });
    return image;
}

TEST(AbortableScale, EqualSizesCopyTranslatedWithoutAskingTheTester) {
    auto const src = PatternImage<unsigned short>(Rgba(), {-3, 5, 4, 9});
    // Both rectangles are 7 × 4 but start at different corners, so pixels are matched by their
    // offset from the corner, not by coordinate.
    Image<unsigned short> dst(Rgba(), {10, -2, 17, 2});
    CountingTester tester(1);
    RecordingSink sink;
    EXPECT_EQ(ZkImageUtils::ScaleImage(src, dst, &tester, &sink, 0.2, 0.6), kZkSuccess);
    EXPECT_EQ(Samples(dst), Samples(src));
    EXPECT_EQ(tester.polls, 0);
    // As many reports as the destination has rows, ending exactly at the end of the range.
    ASSERT_EQ(sink.reports.size(), 4u);
    EXPECT_DOUBLE_EQ(sink.reports.back(), 0.6);
}

TEST(AbortableShrink, NineToFiveWeighsTheWindowAsymmetrically) {
    std::vector<double> const s = {0.1, 0.9, 0.3, 0.7, 0.2, 0.5, 0.8, 0.4, 0.6};
    auto const src = GrayRow<float>(s);
    Image<float> dst(Gray(), {0, 0, 5, 1});
    ASSERT_EQ(ZkImageUtils::ScaleImage(src, dst, nullptr, nullptr, 0, 1), kZkSuccess);
    // The step is (9 − 1) / (5 − 1) = 2, so a neighbour at distance 1 is two sigmas away and
    // weighs e^(−2²/2), about 0.135. The window includes its lower end and excludes its upper one,
    // which is why only the left neighbour counts.
    double const e2 = std::exp(-2.0);
    // Centre 2: step 2, half-width 1, sigma 0.5; position 3 lies at c + h.
    EXPECT_NEAR(*dst.At(1, 0), (e2 * s[1] + s[2]) / (1 + e2), 1e-6);
    // Centre 0: position -1 lies outside the source and is left out.
    EXPECT_NEAR(*dst.At(0, 0), s[0], 1e-6);
    // The last centre is 4 × 2 = 8, the last source column, so both positions of its window exist.
    EXPECT_NEAR(*dst.At(4, 0), (e2 * s[7] + s[8]) / (1 + e2), 1e-6);
}

TEST(AbortableShrink, ADestinationOneWideTakesTheFirstColumn) {
    Image<unsigned char> src(Rgb(), {0, 0, 3, 2});
    Fill(src, [](int x, int y, int c) { return 50 + 60 * x + y + c; });
    // With a single column the step (3 − 1) / (1 − 1) has no value, so this width needs a rule of
    // its own.
    Image<unsigned char> dst(Rgb(), {0, 0, 1, 2});
    ASSERT_EQ(ZkImageUtils::ScaleImage(src, dst, nullptr, nullptr, 0, 1), kZkSuccess);
    EXPECT_EQ(PixelAt(dst, 0, 0), PixelAt(src, 0, 0));
    EXPECT_EQ(PixelAt(dst, 0, 1), PixelAt(src, 0, 1));
}

TEST(AbortableShrink, RoundsIntegerSamplesAndLeavesFloatsUnclamped) {
    auto const src8 = GrayRow<unsigned char>({10, 11, 12, 13, 14});
    Image<unsigned char> dst8(Gray(), {0, 0, 3, 1});
    // The flag true selects the horizontal axis, the one that goes from 5 to 3 here.
    ASSERT_EQ(ZkImageUtils::ShrinkImageInOneDimension(src8, dst8, true, nullptr, nullptr, 0, 1),
              kZkSuccess);
    // Centre 2 of 10..14 with window [1, 3): (e^-2 × 11 + 12) / (1 + e^-2) = 11.88 → 12.
    EXPECT_EQ(*dst8.At(1, 0), 12);
    // Float samples beyond 0..1 pass through as they are.
    auto const src = GrayRow<float>({2.5, -1.0, 2.5, 2.5, 2.5, 2.5});
    Image<float> dst(Gray(), {0, 0, 2, 1});
    ASSERT_EQ(ZkImageUtils::ScaleImage(src, dst, nullptr, nullptr, 0, 1), kZkSuccess);
    // With the step (6 − 1) / (2 − 1) = 5, this pixel is centred on source column 5, out of reach
    // of the -1 in column 1, while pixel 0 is centred on column 0 and takes it in.
    EXPECT_FLOAT_EQ(*dst.At(1, 0), 2.5f);
    EXPECT_LT(*dst.At(0, 0), 2.5f);
}

template <class T>
class ConstantShrink : public testing::Test {};
using SampleTypes = testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(ConstantShrink, SampleTypes);

// Windows cut off by the source's edges are renormalised, in every case of
// the dispatch.
TYPED_TEST(ConstantShrink, StaysConstantEvenAtTheEdges) {
    using T = TypeParam;
    T const value = std::is_same_v<T, float> ? T(0.375) : T(200);
    auto const src = ConstantImage<T>(Rgba(), {0, 0, 11, 9}, value);
    // From 11 × 9 these shrink both axes, with and without an offset, then the height alone, the
    // width alone, and finally shrink one axis while stretching the other, each way round.
    for (IntRect const& bounds :
         {IntRect{0, 0, 3, 4}, IntRect{5, 5, 8, 9}, IntRect{0, 0, 11, 2}, IntRect{0, 0, 2, 9},
          IntRect{0, 0, 4, 20}, IntRect{0, 0, 30, 3}}) {
        Image<T> dst(Rgba(), bounds);
        ASSERT_EQ(ZkImageUtils::ScaleImage(src, dst, nullptr, nullptr, 0, 1), kZkSuccess);
        // Stretching truncates integer samples, which may cost one step.
        double const tolerance = std::is_same_v<T, float> ? 1e-5 : 1.0;
        for (T sample : Samples(dst)) EXPECT_NEAR(sample, value, tolerance) << bounds.right;
    }
}

TEST(AbortableStretch, EnlargesCornerAlignedInOnePass) {
    Image<unsigned char> src2(Gray(), {0, 0, 3, 2});
    Fill(src2, [](int x, int, int) { return 100 * x; });
    Image<unsigned char> dst(Gray(), {0, 0, 5, 2});
    Image<unsigned char> direct(Gray(), {0, 0, 5, 2});
    CountingTester tester;
    // The heights are equal, so only the width is stretched. Its step is (3 − 1) / (5 − 1) = 0.5,
    // which puts column 1 halfway between 0 and 100, at 50.
    EXPECT_EQ(ZkImageUtils::ScaleImage(src2, dst, &tester, nullptr, 0, 1), kZkSuccess);
    EXPECT_EQ(tester.polls, 2);  // one stretch pass, polled once per row
    ASSERT_EQ(ZkImageUtils::StretchImage(src2, direct, nullptr, nullptr, 0, 1), kZkSuccess);
    EXPECT_EQ(Samples(dst), Samples(direct));
    EXPECT_EQ(Samples(dst),
              (std::vector<unsigned char>{0, 50, 100, 150, 200, 0, 50, 100, 150, 200}));
}

TEST(AbortableScale, AnAbortInTheFirstPassLeavesTheDestinationUntouched) {
    auto const src = PatternImage<unsigned char>(Rgb(), {0, 0, 8, 8});
    // The width shrinks from 8 to 3 and the height grows from 8 to 12, so two passes are needed,
    // and only the second may write to the destination.
    auto dst = ConstantImage<unsigned char>(Rgb(), {0, 0, 3, 12}, 42);
    CountingTester tester(2);
    EXPECT_EQ(ZkImageUtils::ScaleImage(src, dst, &tester, nullptr, 0, 1), kZkAborted);
    EXPECT_EQ(Samples(dst), Samples(ConstantImage<unsigned char>(Rgb(), {0, 0, 3, 12}, 42)));
}

TEST(AbortableScale, TwoPassesShareTheProgressRange) {
    auto const src = PatternImage<float>(Rgb(), {0, 0, 12, 10});
    Image<float> dst(Rgb(), {0, 0, 5, 4});
    RecordingSink sink;
    ASSERT_EQ(ZkImageUtils::ScaleImage(src, dst, nullptr, &sink, 0.5, 1.0), kZkSuccess);
    ASSERT_FALSE(sink.reports.empty());
    EXPECT_DOUBLE_EQ(sink.reports.front(), 0.5);
    EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
    // Each of the two passes gets half of 0.5..1.0, so the boundary 0.75 has to be reported. The
    // exact search works because these fractions have exact binary forms.
    EXPECT_NE(std::find(sink.reports.begin(), sink.reports.end(), 0.75), sink.reports.end());
    EXPECT_LE(sink.reports.back(), 1.0);
}

TEST(AbortableScale, AnEmptySourceCannotFillADestination) {
    Image<unsigned char> const empty(Rgb(), IntRect{});
    auto dst = ConstantImage<unsigned char>(Rgb(), {0, 0, 3, 3}, 42);
    // There is no source pixel to sample, so the call has to report a failure rather than success;
    // the destination's contents are not checked.
    EXPECT_EQ(ZkImageUtils::ScaleImage(empty, dst, nullptr, nullptr, 0, 1), kZkFailed);
}

// With its own axis unchanged a one-axis member copies; where the other axis
// of the destination reaches past the source, those pixels keep their values
// instead of being read from beyond it (here the source is a view whose
// parent holds 200 there).
TEST(AbortableScale, OneAxisCopyLeavesPixelsBeyondTheSourceUntouched) {
    auto const tall = ConstantImage<unsigned char>(Gray(), {0, 0, 3, 4}, 200);
    // The view shares its parent's pixels, so filling it with 9 changes the first two rows of tall
    // and leaves 200 in the rows just below the view.
    Image<unsigned char> top(tall, IntRect{0, 0, 3, 2});
    Fill(top, [](int, int, int) { return 9; });
    auto higher = ConstantImage<unsigned char>(Gray(), {5, 5, 8, 9}, 42);
    // The widths are both 3, so this is a plain copy of the two rows the source has; the last two
    // rows of the destination keep their 42.
    EXPECT_EQ(ZkImageUtils::ScaleImageHorizontal(top, higher, nullptr, nullptr, 0, 1), kZkSuccess);
    EXPECT_EQ(Samples(higher),
              (std::vector<unsigned char>{9, 9, 9, 9, 9, 9, 42, 42, 42, 42, 42, 42}));

    auto const wide = ConstantImage<unsigned char>(Gray(), {0, 0, 4, 2}, 200);
    Image<unsigned char> leftPart(wide, IntRect{0, 0, 2, 2});
    Fill(leftPart, [](int, int, int) { return 9; });
    auto wider = ConstantImage<unsigned char>(Gray(), {0, 0, 4, 2}, 42);
    // The same with the axes swapped: the heights agree, and columns 2 and 3 of each row lie past
    // the source and stay 42.
    EXPECT_EQ(ZkImageUtils::ScaleImageVertical(leftPart, wider, nullptr, nullptr, 0, 1),
              kZkSuccess);
    EXPECT_EQ(Samples(wider), (std::vector<unsigned char>{9, 9, 42, 42, 9, 9, 42, 42}));
}

}  // namespace
