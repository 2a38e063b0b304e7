/*
 * Pins the remainder, power-of-two, square root, quadratic and tile-size helpers to known results,
 * mostly at the edges of their ranges, in tests that share no state.
 */
#include <gtest/gtest.h>

#include "imaging/NumericHelpers.h"

namespace {

TEST(PositiveRemainders, NeverNegativeAndNeverReachTheModulus) {
    struct Case {
        int a, m, expected;
    };
    // The C++ remainder takes the dividend's sign: -2147483647 % 10 is -7, and one modulus more
    // gives 3. An exact multiple such as -5 must stay 0, not become 5.
    for (Case const& c : {Case{-1, 5, 4}, Case{-5, 5, 0}, Case{-6, 5, 4}, Case{7, 5, 2},
                          Case{0, 3, 0}, Case{-2147483647, 10, 3}}) {
        EXPECT_EQ(Positive_iMod(c.a, c.m), c.expected) << c.a << " mod " << c.m;
    }
    EXPECT_DOUBLE_EQ(Positive_Mod(-0.0000001, 1), 0.999999);
    EXPECT_EQ(Positive_Mod(1, 1), 0);
    EXPECT_DOUBLE_EQ(Positive_Mod(-2.5, 2), 1.5);
    EXPECT_DOUBLE_EQ(Positive_Mod(5.25, 2), 1.25);
    // In float, 1 - 1e-10 rounds to 1, the modulus itself and so out of range; 0 is expected
    // instead.
    EXPECT_EQ(Positive_fMod(-1e-10f, 1), 0.0f);
    EXPECT_FLOAT_EQ(Positive_fMod(-0.25f, 1), 0.75f);
    EXPECT_FLOAT_EQ(Positive_fMod(3.5f, 2), 1.5f);
}

TEST(PowersOfTwo, Table) {
    struct Case {
        int n;
        bool isPower;
        int floorLog, ceilLog, lower, higher;
    };
    for (Case const& c : {
             Case{-3, false, -1, -1, 0, 0},
             Case{0, false, -1, -1, 0, 0},
             Case{1, true, 0, 0, 1, 1},
             Case{2, true, 1, 1, 2, 2},
             Case{5, false, 2, 3, 4, 8},
             Case{1024, true, 10, 10, 1024, 1024},
             Case{1025, false, 10, 11, 1024, 2048},
             Case{1073741824, true, 30, 30, 1073741824, 1073741824},
             Case{2147483647, false, 30, 31, 1073741824, 0},
         }) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(IsPowerOf2(c.n), c.isPower);
        EXPECT_EQ(Log2Floor(c.n), c.floorLog);
        EXPECT_EQ(Log2Ceil(c.n), c.ceilLog);
        EXPECT_EQ(NearestPowerOf2Lower(c.n), c.lower);
        // The power of two above 2147483647 is 2^31, which an int cannot hold, so the last column
        // of that row is not compared.
        if (c.n <= 1073741824) {
            EXPECT_EQ(NearestPowerOf2Higher(c.n), c.higher);
        }
    }
}

TEST(IntegerSquareRoot, ExactFloorAndEdges) {
    EXPECT_EQ(Sqrt_Int32(-4), 0);
    EXPECT_EQ(Sqrt_Int32(0), 0);
    EXPECT_EQ(Sqrt_Int32(1073741823), 32767);
    EXPECT_EQ(Sqrt_Int32(1073741824), 32768);
    EXPECT_EQ(Sqrt_Int32(2000000000), 32768);
    // square + 2 * root is (root + 1)^2 - 1, the last value with this root, so each step tests
    // both ends of a root's interval.
    for (std::int32_t root = 1; root < 32768; root += 7) {
        std::int32_t const square = root * root;
        ASSERT_EQ(Sqrt_Int32(square), root);
        ASSERT_EQ(Sqrt_Int32(square - 1), root - 1);
        ASSERT_EQ(Sqrt_Int32(square + 2 * root), root);
    }
}

TEST(SolveQuadratic, RootCountsAndValues) {
    struct Case {
        double a, b, c;
        int count;
        double x1, x2;
    };
    for (Case const& c : {
             Case{0, 0, 1, -1, 0, 0},
             Case{0, 2, -4, 1, 2, 0},
             Case{1, 2, 1, 1, -1, -1},
             Case{1, 0, 1, 0, 0, 0},
             Case{1, -3, 2, 2, 2, 1},
             Case{2, 0, -8, 2, 2, -2},
         }) {
        // Starting at 99 shows that both outputs are written whatever the count: a slot without a
        // root comes back as 0, and a double root fills both.
        double x1 = 99, x2 = 99;
        EXPECT_EQ(SolveQuadratic(c.a, c.b, c.c, x1, x2), c.count)
            << c.a << " " << c.b << " " << c.c;
        EXPECT_DOUBLE_EQ(x1, c.x1);
        EXPECT_DOUBLE_EQ(x2, c.x2);
    }
}

// 1000 / 225 is 4.44, yet 5 tiles are expected: the distance between sizes decides, not the
// rounded count, and 250 and 200 are both 25 away.
TEST(FitInTile, NearestWholeDivision) {
    EXPECT_NEAR(FitInTile(1000, 300, 1), 1000.0 / 3, 1e-12);
    EXPECT_DOUBLE_EQ(FitInTile(1000, 250, 1), 250);
    // A tie between 1000/4 and 1000/5 goes to the smaller tiles.
    EXPECT_DOUBLE_EQ(FitInTile(1000, 225, 1), 200);
    // The minimum count wins over the wanted size.
    EXPECT_DOUBLE_EQ(FitInTile(100, 1000, 2), 50);
}

}  // namespace
