/*
 * Checks a generator that multiplies its state by 16807 modulo 2^31 − 1, comparing it with
 * reference values and with a plain 64-bit model of the same step. Seeding maps a seed into
 * 1..2147483646 and takes one step; an integer draw then steps once and returns the new state. The
 * float, double, ranged, vector and Gaussian draws are derived from those states, so many expected
 * values below are worked out from the first states after seed 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "imaging/PseudoRandomSequence.h"

namespace {

// 2^31 − 1 is prime, so a state from 1 up to one less than it can never step to 0, where the
// sequence would stay stuck.
constexpr std::int64_t kModulus = 2147483647;

// The generator written the slow obvious way, in 64 bits.
std::int64_t NextState(std::int64_t state) {
    // The state is below 2^31 and 16807 below 2^15, so the product stays under 2^46 and cannot
    // overflow.
    return state * 16807 % kModulus;
}

// Squares the base once per binary digit of the exponent and multiplies it in where the digit is
// 1: for 3^5 the result takes 3, skips 9 and takes 81, giving 243. Both factors are kept below the
// modulus, so their products stay under 2^62.
std::int64_t Power(std::int64_t base, std::int64_t exponent) {
    std::int64_t result = 1;
    for (base %= kModulus; exponent > 0; exponent /= 2, base = base * base % kModulus) {
        if (exponent % 2) result = result * base % kModulus;
    }
    return result;
}

// A seed whose first draw is `value`: seeding already takes one step.
std::int32_t SeedDrawingFirst(std::int64_t value) {
    // For a prime p, a^(p − 2) is the inverse of a modulo p, so multiplying by this undoes one
    // step.
    std::int64_t const inverse = Power(16807, kModulus - 2);
    // One inverse undoes the draw and the other the step taken by seeding; the − 1 undoes the 1
    // that seeding adds. The value must lie in 1..2147483646, since 0 is not a state.
    return static_cast<std::int32_t>(value * inverse % kModulus * inverse % kModulus - 1);
}

TEST(PseudoRandomSequence, TheMinimalStandardFromStateOne) {
    PseudoRandomSequence random(0);  // seeding 0 steps once from state 1
    // Seeding took the first of the 10000 steps, so the loop takes the other 9999.
    for (int i = 1; i < 10000; ++i) random.Random();
    EXPECT_EQ(random.State(), 1043618065);
}

struct SeedCase {
    std::int32_t seed;
    std::int32_t state;
    std::int32_t draws[3];
};

// Seeds are reduced modulo 2147483646, so 2147483646 acts like 0 and 2147483647 like 1. Seed -1
// gives the state 2147483646, which is −1 modulo 2^31 − 1, and one step makes it 2147483647 −
// 16807 = 2147466840.
TEST(PseudoRandomSequence, SeedingReferenceValues) {
    SeedCase const cases[] = {
        {0, 16807, {282475249, 1622650073, 984943658}},
        {2147483646, 16807, {282475249, 1622650073, 984943658}},
        {1, 33614, {564950498, 1097816499, 1969887316}},
        {2147483647, 33614, {564950498, 1097816499, 1969887316}},
        {-1, 2147466840, {}},
    };
    for (SeedCase const& c : cases) {
        PseudoRandomSequence random(c.seed);
        EXPECT_EQ(random.State(), c.state) << c.seed;
        // A draw is never 0, so a 0 here marks a row that checks the state alone.
        if (c.draws[0] == 0) continue;
        for (std::int32_t expected : c.draws) EXPECT_EQ(random.Random(), expected) << c.seed;
    }
}

// Schrage's step equals the plain product modulo 2^31 - 1 for any seed.
TEST(PseudoRandomSequence, StepsMatchThePlainProduct) {
    std::int32_t const seeds[] = {0, 1, -1, 42, -987654321, 123456789, INT_MAX, INT_MIN};
    for (std::int32_t seed : seeds) {
        PseudoRandomSequence random(seed);
        // The remainder of a negative seed is negative in C++, so the modulus is added and the
        // remainder taken again: -1 becomes 2147483645, and the final 1 makes it 2147483646.
        std::int64_t expected =
            NextState((static_cast<std::int64_t>(seed) % 2147483646 + 2147483646) % 2147483646 + 1);
        EXPECT_EQ(random.State(), expected) << seed;
        for (int i = 0; i < 5000; ++i) {
            expected = NextState(expected);
            ASSERT_EQ(random.Random(), expected) << seed << " draw " << i;
        }
    }
}

TEST(PseudoRandomSequence, ScaledDrawsAfterSeedZero) {
    // The first two states after seed 0, 282475249 and 1622650073, divided by 2147483647.
    float const f1 = 0.1315377950668335f, f2 = 0.7556053400039673f;
    double const d1 = 0.13153778814316625, d2 = 0.7556053221950332;
    {
        PseudoRandomSequence random(0);
        EXPECT_EQ(random.Random_Float(), f1);
        EXPECT_EQ(random.Random_Float(), f2);
    }
    {
        PseudoRandomSequence random(0);
        EXPECT_EQ(random.Random_Double(), d1);
        EXPECT_EQ(random.Random_Double(), d2);
    }
    {
        PseudoRandomSequence random(0);
        EXPECT_EQ(random.Random(10), 9);
        EXPECT_EQ(random.Random(10), 3);
        // The remainder is 8, so the draw is 3; the upper bound 5 itself is excluded.
        EXPECT_EQ(random.Random(-5, 5), -5 + 984943658 % 10);
    }
    {
        PseudoRandomSequence random(0);
        EXPECT_EQ(random.Random_Float(3.0f), f1 * 3.0f);
        float const span = 5.5f - 2.25f;
        // The product is stored as a float before 2.25 is added, because the comparison is exact
        // and a wider intermediate could change the last bit.
        float const scaled = f2 * span;
        EXPECT_EQ(random.Random_Float(2.25f, 5.5f), scaled + 2.25f);
    }
    {
        PseudoRandomSequence random(0);
        EXPECT_EQ(random.Random_Double(3.0), d1 * 3.0);
        EXPECT_EQ(random.Random_Double(-1.0, 2.0), d2 * 3.0 + -1.0);
        // The third draw equals this probability exactly and still misses, so the comparison is a
        // strict less-than; the fourth hits once the probability is one double above it.
        EXPECT_FALSE(random.Probability(984943658 / 2147483647.0));
        EXPECT_TRUE(random.Probability(std::nextafter(1144108930 / 2147483647.0, 1.0)));
    }
}

// The first step goes to y, the second to x.
TEST(PseudoRandomSequence, VectorDrawsFillYFirst) {
    PseudoRandomSequence ints(0);
    // 282475249 % 1000 = 249 goes to y, then 1622650073 % 100 = 73 to x.
    EXPECT_EQ(ints.RandomIntVector2({100, 1000}), Vector2<int>(73, 249));
    PseudoRandomSequence floats(0);
    Vector2<float> const f = floats.RandomFloatVector2({2.0f, 3.0f});
    EXPECT_EQ(f.x, 2.0f * 0.7556053400039673f);
    EXPECT_EQ(f.y, 0.1315377950668335f * 3.0f);
    PseudoRandomSequence doubles(0);
    Vector2<double> const d = doubles.RandomDoubleVector2({2.0, 3.0});
    EXPECT_EQ(d.x, 2.0 * 1622650073 / 2147483647.0);
    EXPECT_EQ(d.y, 282475249 / 2147483647.0 * 3.0);
    EXPECT_EQ(ints.State(), doubles.State());
}

TEST(PseudoRandomSequence, GaussianPairsAndTheirCache) {
    PseudoRandomSequence random(0);
    EXPECT_NEAR(random.Random_Gaussian(), -0.5421244843, 5e-11);
    std::int32_t const state = random.State();
    EXPECT_NEAR(random.Random_Gaussian(), 0.3760762950, 5e-11);
    // The first call produced two values and kept one, so the second returns it without stepping
    // the generator.
    EXPECT_EQ(random.State(), state);

    // Re-seeding keeps a cached value: it is the next Gaussian draw.
    PseudoRandomSequence first(0);
    double const u = first.Random_Gaussian();
    first.Seed(0);
    PseudoRandomSequence second(0);
    second.Random_Gaussian();
    EXPECT_EQ(first.Random_Gaussian(), second.Random_Gaussian());
    EXPECT_EQ(first.State(), 16807);

    PseudoRandomSequence scaled(0);
    EXPECT_EQ(scaled.Random_Gaussian(10.0, 2.0), u * 2.0 + 10.0);
}

TEST(PseudoRandomSequence, GaussianValuesAreStandardNormal) {
    PseudoRandomSequence random(99);
    double sum = 0, squares = 0;
    int const n = 200000;
    for (int i = 0; i < n; ++i) {
        double const g = random.Random_Gaussian();
        ASSERT_TRUE(std::isfinite(g));
        sum += g;
        squares += g * g;
    }
    // The standard errors for 200000 draws are about 0.0022 for the mean and 0.0032 for the mean
    // square, so 0.01 leaves room for more than three of them; the fixed seed makes the outcome
    // repeatable.
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(squares / n, 1.0, 0.01);
}

// States from 2147483584 up round to 2^31 as floats, so the float draw is 1.
TEST(PseudoRandomSequence, FloatDrawReachesOneOnlyAtTheTop) {
    struct {
        // Floats just below 2^31 are 128 apart: 2147483584 lies halfway and goes to the even
        // neighbour 2^31, while 2147483583 rounds down to 2147483520.
        std::int64_t state;
        bool one;
    } const cases[] = {{2147483646, true}, {2147483584, true}, {2147483583, false}, {1, false}};
    for (auto const& c : cases) {
        PseudoRandomSequence random(SeedDrawingFirst(c.state));
        // Copied before drawing, so the integer and the float draw come from the same step.
        PseudoRandomSequence copy = random;
        EXPECT_EQ(random.Random(), c.state);
        float const f = copy.Random_Float();
        EXPECT_EQ(f == 1.0f, c.one) << c.state;
        EXPECT_GT(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    PseudoRandomSequence top(SeedDrawingFirst(2147483646));
    double const d = top.Random_Double();
    EXPECT_LT(d, 1.0);
}

TEST(PseudoRandomSequence, IntegerRangesStayInside) {
    PseudoRandomSequence random(31337);
    struct {
        std::int32_t a, b;
    } const ranges[] = {{0, 1}, {-3, 4}, {5, 6}, {-100, -90}, {0, 2147483647}};
    for (auto const& r : ranges) {
        bool sawLowest = false;
        for (int i = 0; i < 2000; ++i) {
            std::int32_t const v = random.Random(r.a, r.b);
            ASSERT_GE(v, r.a);
            ASSERT_LT(v, r.b);
            sawLowest |= v == r.a;
        }
        // Wider spans are exempt: a state modulo 2147483647 is never 0, so the last range cannot
        // yield its lowest value.
        if (r.b - r.a <= 10) {
            EXPECT_TRUE(sawLowest) << r.a;
        }
    }
    // The span of the whole 32-bit range wraps to -1, as it always did,
    // instead of overflowing.
    PseudoRandomSequence wide(0);
    // Any remainder by -1 is 0, which leaves just the lower bound.
    EXPECT_EQ(wide.Random(INT_MIN, INT_MAX), INT_MIN);
}

TEST(PseudoRandomSequence, CopiesContinueIndependently) {
    PseudoRandomSequence original(77);
    original.Random();
    PseudoRandomSequence copy = original;
    std::int32_t const next = original.Random();
    EXPECT_EQ(copy.Random(), next);
    copy.Random();
    // The copy is one draw ahead here, and its state is the value it drew last, so the original
    // has to catch up with exactly that value.
    EXPECT_EQ(original.Random(), copy.State());
}

TEST(PseudoRandomSequence, ClockSeedingGivesAValidState) {
    PseudoRandomSequence random;
    // A clock seed allows no exact expectation, only the range of valid states.
    EXPECT_GE(random.State(), 1);
    EXPECT_LE(random.State(), 2147483646);
    random.SeedFromTime();
    EXPECT_GE(random.State(), 1);
}

}  // namespace
