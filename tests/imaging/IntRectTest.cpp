/*
 * Checks the integer rectangle, and briefly its floating-point counterpart, as used to split work
 * into tiles and to keep points and areas within bounds. Rectangles are half-open: left and top
 * belong to them, right and bottom do not. Fixed examples pin down rounding, order and the
 * treatment of empty rectangles, while a sweep over many sizes tests the properties that parallel
 * work depends on.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <vector>

#include "imaging/DoubleRect.h"
#include "imaging/IntRect.h"

// This stands outside the unnamed namespace, beside IntRect, so that argument-dependent lookup
// finds it from inside GoogleTest's templates. Failures then print coordinates rather than raw
// bytes.
static std::ostream& operator<<(std::ostream& out, IntRect const& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using Rects = std::vector<IntRect>;

// Full blocks are measured from the bottom edge and the left edge, so the remainders fall at the
// top and the right: a height of 1200 gives rows 200 to 1200, then 0 to 200. An area with zero
// width or height gives no blocks.
TEST(IntRectBlocks, BottomRowFirstThenUpward) {
    EXPECT_EQ(IntRect(0, 0, 2500, 1200).DivideIntoBlocks(1000), (Rects{{0, 200, 1000, 1200},
                                                                       {1000, 200, 2000, 1200},
                                                                       {2000, 200, 2500, 1200},
                                                                       {0, 0, 1000, 200},
                                                                       {1000, 0, 2000, 200},
                                                                       {2000, 0, 2500, 200}}));
    EXPECT_TRUE(IntRect(0, 0, 0, 1200).DivideIntoBlocks(1000).empty());
    EXPECT_TRUE(IntRect(5, 5, 900, 5).DivideIntoBlocks(1000).empty());
}

// The block itself is the only state of the walk. A default rectangle asks for the first block,
// each call replaces it with the next, and after the last it becomes the default again, so one
// more call starts over. A caller must therefore stop on that value or the walk never ends.
TEST(IntRectBlocks, StepByStepWalkMatchesTheDivisionThenEndsAndRestarts) {
    for (IntRect const& area :
         {IntRect(0, 0, 2500, 1200), IntRect(-30, 17, 3001, 2000), IntRect(10, 10, 999, 1000)}) {
        SCOPED_TRACE(testing::Message() << area);
        Rects const blocks = area.DivideIntoBlocks(1000);
        // The count must agree with the list, for instance 4 columns * 2 rows = 8 for the second
        // area, which is 3031 by 1983. ASSERT stops the test here if it does not.
        ASSERT_EQ(Blocks_in_Area(&area, 1000), static_cast<int>(blocks.size()));
        IntRect block;
        for (IntRect const& expected : blocks) {
            Calculate_Next_Block(area, block, 1000);
            EXPECT_EQ(block, expected);
        }
        Calculate_Next_Block(area, block, 1000);
        EXPECT_EQ(block, IntRect());
        Calculate_Next_Block(area, block, 1000);
        EXPECT_EQ(block, blocks.front());
    }
}

struct SquaresCase {
    IntRect rect;
    unsigned n;
    Rects tiles;
};

class IntRectSquares : public testing::TestWithParam<SquaresCase> {};

TEST_P(IntRectSquares, Examples) {
    EXPECT_EQ(GetParam().rect.DivideIntoSquares(GetParam().n), GetParam().tiles);
}

// The grid follows the shape of the rectangle, and the last row and column take the remainder: 640
// / 3 gives edges at 213, 426 and 640. When n does not fill a grid, the leftover tile becomes a
// column on the right with full height. For 5 tiles in 1000 by 600, four measure 400 by 300 and
// the fifth 200 by 600, each with an area of 120000.
INSTANTIATE_TEST_SUITE_P(
    Division, IntRectSquares,
    testing::Values(SquaresCase{{3, 4, 50, 60}, 1, {{3, 4, 50, 60}}},
                    SquaresCase{{0, 0, 1000, 1000},
                                3,
                                {{0, 0, 1000, 333}, {0, 333, 1000, 666}, {0, 666, 1000, 1000}}},
                    SquaresCase{{0, 0, 640, 480}, 2, {{0, 0, 320, 480}, {320, 0, 640, 480}}},
                    SquaresCase{{0, 0, 640, 480},
                                6,
                                {{0, 0, 213, 240},
                                 {213, 0, 426, 240},
                                 {426, 0, 640, 240},
                                 {0, 240, 213, 480},
                                 {213, 240, 426, 480},
                                 {426, 240, 640, 480}}},
                    SquaresCase{{0, 0, 1000, 1000},
                                8,
                                {{0, 0, 500, 250},
                                 {500, 0, 1000, 250},
                                 {0, 250, 500, 500},
                                 {500, 250, 1000, 500},
                                 {0, 500, 500, 750},
                                 {500, 500, 1000, 750},
                                 {0, 750, 500, 1000},
                                 {500, 750, 1000, 1000}}},
                    SquaresCase{{0, 0, 1000, 600},
                                5,
                                {{0, 0, 400, 300},
                                 {400, 0, 800, 300},
                                 {0, 300, 400, 600},
                                 {400, 300, 800, 600},
                                 {800, 0, 1000, 600}}},
                    SquaresCase{{0, 0, 100, 100},
                                7,
                                {{0, 0, 43, 33},
                                 {43, 0, 86, 33},
                                 {0, 33, 43, 66},
                                 {43, 33, 86, 66},
                                 {0, 66, 43, 100},
                                 {43, 66, 86, 100},
                                 {86, 0, 100, 100}}},
                    // Narrower than the grid: one tile takes the pixel, no tile repeats it.
                    SquaresCase{{5, 7, 6, 8}, 4, {{5, 7, 6, 8}, {}, {}, {}}}));

// Parallel tasks write one tile each: for any size and count the tiles must
// be exactly n, lie inside the rectangle, never overlap and cover it all.
TEST(IntRectSquares, TilesPartitionTheRectangleForEverySizeAndCount) {
    // The offsets -17 and 29 keep the origin away from zero, so a tile computed from sizes alone,
    // without adding left and top, would fail.
    std::vector<IntRect> rects;
    for (int w : {1, 2, 3, 5, 7, 16, 33, 100, 1000, 2999}) {
        for (int h : {1, 2, 3, 4, 9, 31, 100, 600, 1500})
            rects.emplace_back(-17, 29, w - 17, h + 29);
    }
    for (IntRect const& rect : rects) {
        for (unsigned n = 1; n <= 33; ++n) {
            SCOPED_TRACE(testing::Message() << rect << " into " << n);
            Rects const tiles = rect.DivideIntoSquares(n);
            ASSERT_EQ(tiles.size(), n);
            long long area = 0;
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                // Empty tiles are allowed, because n may exceed the number of pixels, but they
                // still count towards the n tiles required above.
                if (tiles[i].IsEmpty()) continue;
                ASSERT_TRUE(tiles[i].EnclosedBy(rect)) << tiles[i];
                area += static_cast<long long>(tiles[i].Width()) * tiles[i].Height();
                for (std::size_t j = 0; j < i; ++j) {
                    ASSERT_FALSE(tiles[i].Overlaps(tiles[j])) << tiles[i] << " and " << tiles[j];
                }
            }
            // Tiles that lie inside, do not overlap and add up to the full area can leave no gap,
            // so there is no need to check pixel by pixel.
            ASSERT_EQ(area, static_cast<long long>(rect.Width()) * rect.Height());
        }
    }
}

// A height of 10 in 3 strips gives 10 / 3 = 3 rows each, and the last one gets 4.
TEST(IntRectStrips, LastStripTakesTheRemainder) {
    EXPECT_EQ(IntRect(2, 10, 9, 20).DivideIntoHorizontalStrips(3),
              (Rects{{2, 10, 9, 13}, {2, 13, 9, 16}, {2, 16, 9, 20}}));
}

TEST(IntRectSets, IntersectionUnionAndEquality) {
    // Rectangles that do not meet give exactly (0, 0, 0, 0), not the inverted (20, 20, 10, 10)
    // that taking the larger and smaller edges would produce.
    IntRect const disjoint = IntRect(0, 0, 10, 10).Intersection({20, 20, 30, 30});
    EXPECT_EQ(disjoint, IntRect(0, 0, 0, 0));
    // Equality compares coordinates, so two empty rectangles at different places are not equal.
    EXPECT_NE(disjoint, IntRect(5, 5, 5, 9));
    EXPECT_EQ(IntRect(0, 0, 10, 10).Intersection({5, -5, 20, 8}), IntRect(5, 0, 10, 8));
    EXPECT_TRUE(IntRect(0, 0, 10, 10).Overlaps({9, 9, 12, 12}));
    EXPECT_FALSE(IntRect(0, 0, 10, 10).Overlaps({10, 0, 12, 12}));

    IntRect const otherEmpty(7, 7, 3, 3);
    // An empty rectangle adds nothing to a union and the other operand comes back as it is, even
    // when that is inverted. Plain minimum and maximum would turn the next example into (1, 2, 5,
    // 9).
    EXPECT_EQ(IntRect(5, 5, 5, 9).Union(otherEmpty), otherEmpty);
    EXPECT_EQ(IntRect(5, 5, 5, 9).Union({1, 2, 3, 4}), IntRect(1, 2, 3, 4));
    EXPECT_EQ(IntRect(1, 2, 3, 4).Union(otherEmpty), IntRect(1, 2, 3, 4));
    EXPECT_EQ(IntRect(1, 2, 3, 4).Union({-1, 3, 2, 9}), IntRect(-1, 2, 3, 9));

    // The four pieces run round the hole like a pinwheel, each ending where the next begins. Their
    // areas are 10 + 25 + 40 + 16 = 91, which is 100 less the 9 covered pixels, so none is counted
    // twice.
    EXPECT_EQ(IntRect::NotCovered({0, 0, 10, 10}, {2, 2, 5, 5}),
              (Rects{{0, 0, 5, 2}, {5, 0, 10, 5}, {2, 5, 10, 10}, {0, 2, 2, 10}}));
    EXPECT_EQ(IntRect::NotCovered({0, 0, 10, 10}, {20, 20, 30, 30}), (Rects{{0, 0, 10, 10}}));
    EXPECT_TRUE(IntRect::NotCovered({0, 0, 10, 10}, {-1, -1, 11, 11}).empty());

    // An empty rectangle counts as enclosed wherever it lies, here even though its coordinates are
    // outside.
    EXPECT_TRUE(IntRect(5, 5, 5, 9).EnclosedBy({0, 0, 1, 1}));
    EXPECT_TRUE(IntRect(1, 1, 4, 4).EnclosedBy({0, 0, 4, 4}));
    EXPECT_FALSE(IntRect(1, 1, 5, 4).EnclosedBy({0, 0, 4, 4}));
    EXPECT_EQ(&IntRect::Empty(), &IntRect::Empty());
    EXPECT_EQ(IntRect::Empty(), IntRect(0, 0, 0, 0));
}

TEST(IntRectScaling, RoundingRules) {
    IntRect zoomed(-5, -4, 5, 4);
    zoomed.ZoomOut(2);
    // The edges fit (v + 1) / 2 with division truncating toward zero: 5 gives 3, and -4 gives -3 /
    // 2 = -1.
    EXPECT_EQ(zoomed, IntRect(-2, -1, 3, 2));
    IntRect safe(1, 1, 9, 9);
    safe.ZoomOutSafe(4);
    // The left edge rounds up, 1 / 4 to 1, but the right edge rounds down, 9 / 4 to 2, so the
    // small rectangle does not reach past the full-size pixels.
    EXPECT_EQ(safe, IntRect(1, 1, 2, 2));
    IntRect limited(0, 0, 11, 11);
    limited.ZoomOutSafe(2, {0, 0, 9, 20});
    // Both far edges round up from 11 / 2 to 6. The limit then caps the right one at 9 / 2 = 4,
    // while 20 / 2 = 10 leaves the bottom at 6.
    EXPECT_EQ(limited, IntRect(0, 0, 4, 6));
    IntRect in(1, 2, 3, 4);
    in.ZoomIn(3);
    // The far edge follows the last pixel inside, not the exclusive edge: (3 - 1) * 3 + 1 = 7.
    EXPECT_EQ(in, IntRect(3, 6, 7, 10));
    // Halves round up, 0.5 to 1 and 2.5 to 3; rounding to even would give 0 and 2.
    EXPECT_EQ(IntRect(1, 3, 5, 7).ScaledWithRounding(0.5), IntRect(1, 2, 3, 4));
    IntRect divided(-7, 7, 9, 10);
    divided.Divide(2, 3);
    // Division truncates toward zero, so -7 / 2 is -3. The first divisor applies to x and the
    // second to y.
    EXPECT_EQ(divided, IntRect(-3, 2, 4, 3));
}

// FitInside moves a rectangle without changing its size as long as it fits, and clips it only
// along an axis where it is too large.
TEST(IntRectFitting, MovesAndClips) {
    IntRect moved(-5, 2, 5, 8);
    moved.FitInside({0, 0, 20, 20});
    EXPECT_EQ(moved, IntRect(0, 2, 10, 8));
    IntRect tooWide(-5, 2, 50, 8);
    tooWide.FitInside({0, 0, 20, 20});
    EXPECT_EQ(tooWide, IntRect(0, 2, 20, 8));

    IntRect centred(0, 0, 4, 4);
    centred.CenterOn({10, 10, 20, 20});
    EXPECT_EQ(centred, IntRect(13, 13, 17, 17));

    IntRect area(10, 10, 20, 20);
    area.TightCalculationArea({0, 0, 18, 40}, 3);
    // The area is first clipped to the bounds, right 20 to 18, and then grown by 3 to 21. The
    // other order would cut the margin off at 18.
    EXPECT_EQ(area, IntRect(7, 7, 21, 23));

    IntRect turned(0, 0, 4, 2);
    turned.RotateAndBound(std::numbers::pi / 2, {0, 0});
    // The exact right edge would be 0, but cos(pi / 2) is slightly above 0 in double. The corner
    // at x = 4 therefore lands just past 0, and rounding outwards gives 1.
    EXPECT_EQ(turned, IntRect(-2, 0, 1, 4));

    IntRect flipped(9, 8, 1, 2);
    flipped.Normalize();
    EXPECT_EQ(flipped, IntRect(1, 2, 9, 8));
}

TEST(IntRectPoints, ClampingReflectionAndInterpolationReach) {
    IntRect const r(10, 20, 20, 30);
    // Clamping stops at the last pixel, 19 or 29, and not at the exclusive edge. This holds for
    // doubles too.
    EXPECT_EQ(r.NearestInside(Vector2<int>(5, 35)), Vector2<int>(10, 29));
    EXPECT_EQ(r.NearestInside(Vector2<double>(25.5, 21.5)), Vector2<double>(19, 21.5));

    // The edge pixel is the mirror and is not repeated: 9 goes to 2 * 10 - 9 = 11, and 20 goes to
    // 2 * 19 - 20 = 18.
    EXPECT_EQ(r.ReflectInside(Vector2<int>(9, 20)), Vector2<int>(11, 20));
    EXPECT_EQ(r.ReflectInside(Vector2<int>(20, 30)), Vector2<int>(18, 28));
    // A point too far out for a single reflection ends on the edge pixel; folding it back and
    // forth would give 12.
    EXPECT_EQ(r.ReflectInside(Vector2<int>(-100, 25)), Vector2<int>(10, 25));
    EXPECT_EQ(r.ReflectInside(Vector2<double>(8.5, 25)), Vector2<double>(11.5, 25));

    // Interpolation also reads the next pixel to the right and below, so x must stay under 19:
    // 18.99 uses columns 18 and 19, while 19 would need column 20.
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<double>(10, 20)));
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<double>(18.99, 28.99)));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(19, 25)));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<float>(9.99f, 25)));
    // A reach of 3 needs two pixels before and three after the whole part of the coordinate. 12
    // uses columns 10 to 15, 11.9 would need column 9 and 17 would need column 20.
    EXPECT_TRUE(r.InsideForInterpolation(Vector2<double>(12, 22), 3));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(11.9, 22), 3));
    EXPECT_FALSE(r.InsideForInterpolation(Vector2<double>(17, 22), 3));
    // The raw value is 28 plus 65535 / 65536, the last step below 29.
    EXPECT_TRUE(
        r.InsideForInterpolation(Vector2<fixdec>(fixdec::FromInt(10), {28 * 65536 + 65535})));
    EXPECT_FALSE(
        r.InsideForInterpolation(Vector2<fixdec>(fixdec::FromInt(19), fixdec::FromInt(20))));

    // Distance is measured to the last pixel, so y = 28 is 1 from row 29, nearer than the 2 to the
    // left edge. Outside, the sign turns negative.
    EXPECT_DOUBLE_EQ(r.From_Edge_Signed({12, 28}), 1);
    EXPECT_DOUBLE_EQ(r.From_Edge_Signed({8, 25}), -2);
    EXPECT_DOUBLE_EQ(r.From_Edge({8, 25}), 2);

    IntRect rect(0, 0, 11, 11);
    Vector2<double> direction(1, 0), entry;
    // The ray runs through the centre (5, 5) along the direction, and the entry point is 0.1
    // inside the edge it comes in by.
    Rect_Entry(&rect, &direction, &entry);
    EXPECT_NEAR(entry.x, 0.1, 1e-12);
    EXPECT_DOUBLE_EQ(entry.y, 5);
}

TEST(IntRectTiles, WrappingAndNearestRepetition) {
    // The request sticks out to the right and below, so it is cut at 40 and 50 and the parts
    // beyond move back by the tile size of 20. Pieces go down one column before the next begins. A
    // request larger than the tile gives the whole tile once.
    IntRect const tile(20, 30, 40, 50);
    EXPECT_EQ(tile.WrapInTile({35, 44, 42, 55}),
              (Rects{{35, 44, 40, 50}, {35, 30, 40, 35}, {20, 44, 22, 50}, {20, 30, 22, 35}}));
    EXPECT_EQ(tile.WrapInTile({-1, 0, 100, 200}), (Rects{{20, 30, 40, 50}}));
    EXPECT_EQ(tile.WrapInTile({22, 31, 39, 44}), (Rects{{22, 31, 39, 44}}));
    EXPECT_TRUE(tile.WrapInTile({}).empty());
    // An exclusive edge on the tile boundary folds to the left edge: a zero-width piece.
    EXPECT_EQ(tile.WrapInTile({25, 32, 40, 34}), (Rects{{25, 32, 40, 34}, {20, 32, 20, 34}}));
    IntRect::Test();

    IntRect const ten(0, 0, 10, 10);
    // Differences take the shorter way round: from 0 to 9 in a tile of 10 is -1, not 9.
    EXPECT_EQ(ten.DifferenceInTile({9, 0}, {0, 0}), Vector2<double>(-1, 0));
    EXPECT_DOUBLE_EQ(ten.DistanceSquaredInTile({9, 9}, {0, 0}), 2);
    // The second point is moved to its repetition closest to the first, so x = 9 becomes -1, which
    // is 2 away from 1 rather than 8.
    EXPECT_EQ(ten.NearestInTile({1, 1}, {9, 5}), Vector2<double>(-1, 5));
}

TEST(DoubleRectTest, SetOperationsAndRotation) {
    DoubleRect r(0, 0, 4, 2);
    EXPECT_EQ(r.Intersection({5, 0, 6, 1}), DoubleRect());
    EXPECT_EQ(r.Intersection({1, -1, 6, 1}), DoubleRect(1, 0, 4, 1));
    EXPECT_EQ(DoubleRect(3, 3, 3, 3).Union({1, 1, 0, 0}), DoubleRect(1, 1, 0, 0));
    EXPECT_EQ(r.Union({-1, 1, 2, 5}), DoubleRect(-1, 0, 4, 5));
    EXPECT_EQ(r.Expanded(1, 0.5), DoubleRect(-1, -0.5, 5, 2.5));
    EXPECT_TRUE(r.Inside(Vector2<double>(0, 0)));
    // As with IntRect, the right edge is exclusive.
    EXPECT_FALSE(r.Inside(Vector2<float>(4, 1)));
    // This changes r itself, so it comes after the checks that use the original. The edges move
    // exactly onto the point, with no extra pixel added.
    r.GrowToEncompass({-2, 7});
    EXPECT_EQ(r, DoubleRect(-2, 0, 4, 7));

    DoubleRect turned(0, 0, 4, 2);
    // With no centre given, the rectangle turns about its own, (2, 1). Its half sizes 2 and 1
    // swap, giving x from 1 to 3 and y from -1 to 3, and the edges are not rounded outwards as
    // they are for IntRect.
    turned.RotateAndBound(std::numbers::pi / 2);
    EXPECT_NEAR(turned.left, 1, 1e-12);
    EXPECT_NEAR(turned.top, -1, 1e-12);
    EXPECT_NEAR(turned.right, 3, 1e-12);
    EXPECT_NEAR(turned.bottom, 3, 1e-12);
}

}  // namespace
