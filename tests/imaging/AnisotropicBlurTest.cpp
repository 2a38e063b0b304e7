#include <gtest/gtest.h>

#include "imaging/AnisotropicBlur.h"
#include "imaging/ImageTestSupport.h"

namespace {

using namespace imaging_test;

struct DirectionCase {
    double gx;
    double gy;
    double x;
    double y;
};

TEST(MaskEdgeDirection, DividesByTheLengthKeptInTheSampleType) {
    for (DirectionCase c :
         {DirectionCase{3, 4, 0.6, 0.8}, DirectionCase{1, 1, 1, 1}, DirectionCase{0, 0, 1, 0},
          DirectionCase{0.3, 0.2, 1, 0}, DirectionCase{200, 200, 200.0 / 26, 200.0 / 26},
          DirectionCase{-255, 0, -1, 0}}) {
        Vector2<double> const d = ZkImageUtils::MaskEdgeDirection<unsigned char>(c.gx, c.gy);
        EXPECT_DOUBLE_EQ(d.x, c.x) << c.gx << "," << c.gy;
        EXPECT_DOUBLE_EQ(d.y, c.y) << c.gx << "," << c.gy;
    }
    // √80000 = 282.8 wraps to 26 in 8 bits but not in 16.
    Vector2<double> const d = ZkImageUtils::MaskEdgeDirection<unsigned short>(200, 200);
    EXPECT_DOUBLE_EQ(d.x, 200.0 / 282);
}

TEST(AnisotropicBlurMask, AFlatMaskKeepsItsValueWhereTheOutsideMatches) {
    SingleChannelImage<unsigned short> mask({2, 3, 9, 8});
    Fill(mask, [](int, int, int) { return 900; });
    mask.outsideValue = 900;
    CountingTester tester;
    RecordingSink sink;
    ProgressRange progress(&sink, 0, 1);
    ZkImageUtils::AnisotropicBlur(mask, 0.0, tester, progress);
    for (unsigned short s : Samples(mask)) EXPECT_EQ(s, 900);
    EXPECT_EQ(tester.polls, 5);
    ASSERT_EQ(sink.reports.size(), 5u);
    EXPECT_DOUBLE_EQ(sink.reports.back(), 1.0);
}

TEST(AnisotropicBlurMask, EdgeRowsMixInTheOutsideValueAcrossTheRow) {
    // A single row: no inner pixel, so the direction is (1, 0) and each pixel
    // averages itself with the outside value above and below.
    SingleChannelImage<unsigned char> mask({0, 0, 4, 1});
    Fill(mask, [](int x, int, int) { return 90 + 3 * x; });
    mask.outsideValue = 0;
    CountingTester tester;
    RecordingSink sink;
    ProgressRange progress(&sink, 0, 1);
    ZkImageUtils::AnisotropicBlur(mask, 0.0, tester, progress);
    EXPECT_EQ(Samples(mask), (std::vector<unsigned char>{30, 31, 32, 33}));
}

TEST(AnisotropicBlurMask, ACancelLeavesTheRemainingRowsUnchanged) {
    SingleChannelImage<unsigned char> mask({0, 0, 3, 3});
    Fill(mask, [](int, int, int) { return 60; });
    mask.outsideValue = 0;
    CountingTester tester(2);
    RecordingSink sink;
    ProgressRange progress(&sink, 0, 1);
    EXPECT_THROW(ZkImageUtils::AnisotropicBlur(mask, 0.0, tester, progress), RenderAbortException);
    EXPECT_EQ(Samples(mask), (std::vector<unsigned char>{40, 40, 40, 60, 60, 60, 60, 60, 60}));
}

// An 8 × 6 image whose guide steps from 0 to `step` between columns 2 and 3:
// only the inner pixels of columns 2 and 3 see a gradient, (step, 0), so they
// step along the column.
template <class T>
struct StepFixture {
    Image<T> image = PatternImage<T>(Rgb(), {0, 0, 8, 6});
    Image<T> original = PatternImage<T>(Rgb(), {0, 0, 8, 6});
    SingleChannelImage<unsigned short> guide{IntRect{0, 0, 8, 6}};

    explicit StepFixture(int step) {
        Fill(guide, [=](int x, int, int) { return x >= 3 ? step : 0; });
    }
    void Blur(double threshold) {
        CountingTester tester;
        RecordingSink sink;
        ProgressRange progress(&sink, 0, 1);
        ZkImageUtils::AnisotropicBlur(image, guide, threshold, tester, progress);
    }
    // The result when the step's columns are smoothed along themselves, each
    // pixel reading the one above it already smoothed.
    std::vector<T> Smoothed() const {
        Image<T> expected = PatternImage<T>(Rgb(), {0, 0, 8, 6});
        for (int y = 1; y < 5; ++y) {
            for (int x : {2, 3}) {
                for (int c = 0; c < 3; ++c) {
                    expected.At(x, y)[c] =
                        static_cast<T>((static_cast<unsigned>(expected.At(x, y - 1)[c]) +
                                        expected.At(x, y)[c] + expected.At(x, y + 1)[c]) /
                                       3u);
                }
            }
        }
        return Samples(expected);
    }
};

struct ThresholdCase {
    int step;
    double threshold;
    bool smoothed;
};

TEST(AnisotropicBlurImage, SmoothsOnlyWhereTheGuideIsStrongerThanTheThreshold) {
    // Strength is the gradient over 360.62445 for 8-bit images, at most 1.
    for (ThresholdCase c : {ThresholdCase{1000, 0.99, true}, ThresholdCase{1000, 1.0, false},
                            ThresholdCase{300, 0.9, false}, ThresholdCase{300, 0.8, true},
                            ThresholdCase{1, 0.0, true}, ThresholdCase{0, 0.0, false}}) {
        StepFixture<unsigned char> f(c.step);
        f.Blur(c.threshold);
        EXPECT_EQ(Samples(f.image), c.smoothed ? f.Smoothed() : Samples(f.original))
            << c.step << " " << c.threshold;
    }
    // 16-bit images divide by 46340.95: a step of 1000 has strength 0.0216.
    for (ThresholdCase c : {ThresholdCase{1000, 0.03, false}, ThresholdCase{1000, 0.02, true}}) {
        StepFixture<unsigned short> f(c.step);
        f.Blur(c.threshold);
        EXPECT_EQ(Samples(f.image), c.smoothed ? f.Smoothed() : Samples(f.original))
            << c.step << " " << c.threshold;
    }
}

}  // namespace
