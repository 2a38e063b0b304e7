/*
 * Checks that CreateRotatedCopy turns a rectangle of an image into a new image covering the
 * rotated bounds plus three pixels on each side. The pixels are looked up backwards, from the copy
 * into the source, and the source's outside value fills what falls beyond it.
 */
#include <gtest/gtest.h>

#include "imaging/ImageTestSupport.h"
#include "imaging/RotatedCopy.h"

namespace {

using namespace imaging_test;

TEST(CreateRotatedCopy, TheIdentityCopiesWithAThreePixelMargin) {
    SingleChannelImage<unsigned char> source({0, 0, 10, 10});
    // Values run from 1 to 190, so they fit a byte and none is mistaken for the outside value 0.
    Fill(source, [](int x, int y, int) { return 1 + x + 20 * y; });
    source.outsideValue = 0;
    RotationTransform const identity{{{1, 0}, {0, 1}}, {{1, 0}, {0, 1}}};
    auto const copy = ZkImageUtils::CreateRotatedCopy(identity, IntRect{0, 0, 10, 10}, source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Bounds(), (IntRect{-3, -3, 13, 13}));
    EXPECT_EQ(copy->organization.colorSpace, kColorSpaceAny);
    EXPECT_EQ(copy->organization.totalChannels, 1);
    EXPECT_EQ(copy->outsideValue, 0);
    for (int y = -3; y < 13; ++y) {
        for (int x = -3; x < 13; ++x) {
            bool const inside = x >= 0 && x < 10 && y >= 0 && y < 10;
            EXPECT_EQ(*copy->At(x, y), inside ? *source.At(x, y) : 0) << x << "," << y;
        }
    }
}

TEST(CreateRotatedCopy, AQuarterTurnMapsBoundsAndPixels) {
    SingleChannelImage<unsigned short> source({0, 0, 4, 2});
    Fill(source, [](int x, int y, int) { return 1000 + 10 * x + y; });
    source.outsideValue = 7;
    // The second matrix is the inverse of the first. Forwards, (x, y) goes to (-y, x), so the 4 ×
    // 2 source covers -2..0 by 0..4, and the margin of 3 makes that -5..3 by -3..7.
    RotationTransform const turn{{{0, -1}, {1, 0}}, {{0, 1}, {-1, 0}}};
    auto const copy = ZkImageUtils::CreateRotatedCopy(turn, IntRect{0, 0, 4, 2}, source);
    EXPECT_EQ(copy->Bounds(), (IntRect{-5, -3, 3, 7}));
    // (x', y') samples the source at (y', -x').
    EXPECT_EQ(*copy->At(0, 0), *source.At(0, 0));
    EXPECT_EQ(*copy->At(-1, 3), *source.At(3, 1));
    EXPECT_EQ(*copy->At(0, 2), *source.At(2, 0));
    // Far outside the source every neighbour reads its outside value.
    EXPECT_EQ(*copy->At(-5, -3), 7);
}

}  // namespace
