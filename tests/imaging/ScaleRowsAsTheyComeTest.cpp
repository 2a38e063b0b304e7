#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImage.h"
#include "imaging/ScaleRowsAsTheyCome.h"

namespace {

using namespace imaging_test;

struct ScaleCase {
    IntRect source;
    IntRect destination;
    IntRect bounds;
};

// Down, up, stretched one way and shrunk the other, a destination that does
// not start at 0, bounds that cover part of it, and sources a few pixels
// across, whose taps reflect more than once.
constexpr ScaleCase kCases[] = {
    {{0, 0, 97, 61}, {0, 0, 23, 17}, {0, 0, 23, 17}},
    {{0, 0, 13, 9}, {0, 0, 71, 40}, {0, 0, 71, 40}},
    {{0, 0, 40, 7}, {0, 0, 19, 33}, {0, 0, 19, 33}},
    {{0, 0, 64, 48}, {5, 9, 37, 30}, {5, 9, 37, 30}},
    {{0, 0, 64, 48}, {0, 0, 50, 50}, {10, 20, 31, 34}},
    {{0, 0, 3, 2}, {0, 0, 11, 9}, {0, 0, 11, 9}},
    {{0, 0, 33, 33}, {0, 0, 33, 33}, {0, 0, 33, 33}},
};

// Rows fed one at a time give the samples of the whole picture scaled at once,
// for every layout a layer picture has.
TEST(SincScaleAsRowsCome, GivesTheSamplesOfTheWholeScale) {
    PixelOrganization const grayAlpha(kColorSpaceGray, 1, true);
    for (PixelOrganization const& layout : {Gray(), grayAlpha, Rgb(), Rgba()}) {
        for (ScaleCase const& c : kCases) {
            auto const source = PatternImage<unsigned char>(layout, c.source);
            Image<unsigned char> whole(layout, c.bounds);
            ZkImageUtils::ScaleImage(whole, source, source.Bounds(), c.destination,
                                     ZkImageUtils::kInterpolateSinc);
            auto rows = ConstantImage<unsigned char>(layout, c.bounds, 7);
            ZkImageUtils::SincScaleAsRowsCome<unsigned char> scale(
                rows, source.Bounds(), layout.totalChannels, source.Bounds(), c.destination);
            for (int y = c.source.top; y < c.source.bottom; ++y) {
                scale.Push(source.At(c.source.left, y));
            }
            EXPECT_EQ(scale.RowsTaken(), c.source.Height());
            EXPECT_EQ(Samples(rows), Samples(whole))
                << layout.totalChannels << " channels, " << c.source.Width() << "x"
                << c.source.Height() << " onto " << c.destination.Width() << "x"
                << c.destination.Height();
        }
    }
}

// Onto a destination that is the source itself, the scale gives every
// sample as it was, however far the samples around it lie: the taps beside
// the centre weigh too little to move a sample a step (a picture drawn at
// its own size is taken as it is).
TEST(SincScaleAsRowsCome, OntoItselfGivesEverySampleAsItWas) {
    PixelOrganization const grayAlpha(kColorSpaceGray, 1, true);
    IntRect const bounds(0, 0, 61, 37);
    for (PixelOrganization const& layout : {Gray(), grayAlpha, Rgb(), Rgba()}) {
        // Samples at the ends of their range, side by side, and noise.
        Image<unsigned char> source(layout, bounds);
        unsigned seed = 1;
        for (int y = 0; y < bounds.bottom; ++y) {
            for (int x = 0; x < bounds.right; ++x) {
                for (int c = 0; c < layout.totalChannels; ++c) {
                    seed = seed * 1103515245u + 12345u;
                    source.At(x, y)[c] = y < 20 ? ((x + y + c) % 2 ? 255 : 0) : (seed >> 16) & 255;
                }
            }
        }
        Image<unsigned char> scaled(layout, bounds);
        ZkImageUtils::ScaleImage(scaled, source, bounds, bounds, ZkImageUtils::kInterpolateSinc);
        EXPECT_EQ(Samples(scaled), Samples(source)) << layout.totalChannels << " channels";
    }
}

// A picture longer than its destination one way and shorter the other,
// scaled along the first as its rows come and then along the second, each
// pass with the kernel of the whole scale, has the samples of the whole
// scale within one step: only the first pass's rounding lies between them.
TEST(SincScaleAsRowsCome, OneDirectionAfterTheOtherGivesTheWholeScaleWithinAStep) {
    using ZkImageUtils::SincPass;
    struct Case {
        IntRect source;
        IntRect destination;
        IntRect held;
        SincPass::Direction first;
    };
    // Shrunk across by a little and by far, from a destination at 0 and not,
    // and the same down.
    for (Case const& c :
         {Case{{0, 0, 97, 13}, {0, 0, 41, 30}, {0, 0, 41, 13}, SincPass::kHorizontal},
          Case{{0, 0, 400, 9}, {6, 4, 31, 61}, {6, 0, 31, 9}, SincPass::kHorizontal},
          Case{{0, 0, 11, 90}, {0, 0, 37, 50}, {0, 0, 11, 50}, SincPass::kVertical},
          Case{{0, 0, 7, 500}, {3, 8, 60, 29}, {0, 8, 7, 29}, SincPass::kVertical}}) {
        for (PixelOrganization const& layout : {Gray(), Rgb(), Rgba()}) {
            auto const source = PatternImage<unsigned char>(layout, c.source);
            Image<unsigned char> whole(layout, c.destination);
            ZkImageUtils::ScaleImage(whole, source, source.Bounds(), c.destination,
                                     ZkImageUtils::kInterpolateSinc);
            SincPass::Direction const second =
                c.first == SincPass::kHorizontal ? SincPass::kVertical : SincPass::kHorizontal;
            Image<unsigned char> held(layout, c.held);
            ZkImageUtils::SincScaleAsRowsCome<unsigned char> first(
                held, source.Bounds(), layout.totalChannels, source.Bounds(), c.held,
                {c.first, c.source, c.destination});
            for (int y = c.source.top; y < c.source.bottom; ++y) first.Push(source.At(0, y));
            ASSERT_TRUE(first.Finished());
            Image<unsigned char> drawn(layout, c.destination);
            ZkImageUtils::SincScaleAsRowsCome<unsigned char> then(
                drawn, c.held, layout.totalChannels, c.held, c.destination,
                {second, c.source, c.destination});
            for (int y = c.held.top; y < c.held.bottom; ++y) then.Push(held.At(c.held.left, y));
            ASSERT_TRUE(then.Finished());
            std::vector<unsigned char> const a = Samples(drawn);
            std::vector<unsigned char> const b = Samples(whole);
            int most = 0;
            for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
            EXPECT_LE(most, 1) << layout.totalChannels << " channels, " << c.source.Width() << "x"
                               << c.source.Height() << " onto " << c.destination.Width() << "x"
                               << c.destination.Height();
        }
    }
}

}  // namespace
