/*
 * Checks TurnedUpright for orientations 3, 6 and 8 on one picture of three 16-bit channels, by
 * reading from each turned pixel the place it came from.
 */
#include <gtest/gtest.h>

#include "host/Translate.h"

namespace {

// Every pixel of a picture larger than the turning's tiles lands where its
// orientation puts it: the samples of each pixel hold its old coordinates.
TEST(TranslateTest, EveryPixelLandsInItsUprightPlace) {
    // The sides differ, so a result whose width and height were not swapped for 6 and 8 fails the
    // bounds check.
    int const w = 150;
    int const h = 70;
    ZkImageBuffer source(IntRect(0, 0, w, h), 2, 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            auto* p = reinterpret_cast<std::uint16_t*>(source.PixelAddress(x, y));
            p[0] = static_cast<std::uint16_t>(x);
            p[1] = static_cast<std::uint16_t>(y);
            // The same in every pixel, so the third channel must come along unchanged with the two
            // coordinates.
            p[2] = 7;
        }
    }
    for (int orientation : {3, 6, 8}) {
        std::shared_ptr<ZkImageBuffer> const turned = TurnedUpright(source, orientation);
        bool const sideways = orientation != 3;
        ASSERT_EQ(turned->bounds, IntRect(0, 0, sideways ? h : w, sideways ? w : h));
        for (int y = 0; y < turned->bounds.Height(); ++y) {
            for (int x = 0; x < turned->bounds.Width(); ++x) {
                auto const* p = reinterpret_cast<std::uint16_t const*>(turned->PixelAddress(x, y));
                // Orientation 3 is a half turn: the new (0, 0) comes from the old (149, 69).
                int oldX = w - 1 - x;
                int oldY = h - 1 - y;
                // A quarter turn clockwise: the new (0, 0) comes from the old bottom left, (0,
                // 69).
                if (orientation == 6) {
                    oldX = y;
                    oldY = h - 1 - x;
                } else if (orientation == 8) {
                    // A quarter turn the other way: the new (0, 0) comes from the old top right,
                    // (149, 0).
                    oldX = w - 1 - y;
                    oldY = x;
                }
                ASSERT_EQ(p[0], oldX) << orientation << " at " << x << "," << y;
                ASSERT_EQ(p[1], oldY) << orientation << " at " << x << "," << y;
                ASSERT_EQ(p[2], 7);
            }
        }
    }
}

}  // namespace
