/*
 * Checks the noise fields behind the grain: a single-octave field, two that sum octaves, and one
 * with a separate value per colour channel. The tests look into the shuffled lattice and value
 * tables, then at samples: their bounds, continuity, tiling, scaling and dependence on the seed.
 * Some rebuild a sample from the tables, others compare with fixed numbers, and the last ones hold
 * the row and batch samplers to the results of the single-point one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "effects/ColorGrainField.h"
#include "effects/FBMField.h"
#include "effects/FastFBMField.h"
#include "effects/NoiseField.h"
#include "effects/OctaveWeights.h"
#include "imaging/ImageTestSupport.h"

namespace {

// A request of 0 leaves the number of octaves to the persistence.
struct OctaveCase {
    float persistence;
    int requested;
    int count;
};

class OctaveCount : public testing::TestWithParam<OctaveCase> {};

TEST_P(OctaveCount, KeepsTheOctavesThatMatterAndWeighsThemTo133) {
    OctaveCase const c = GetParam();
    OctaveWeights const octaves(c.persistence, c.requested);
    EXPECT_EQ(octaves.count, c.count);
    float sum = 0.0f;
    for (int k = 0; k < octaves.count; ++k) sum += octaves.weights[k];
    // The weights are scaled to add up to 1.33, whatever their number.
    EXPECT_NEAR(sum, 1.33f, 1e-5f);
    for (int k = 1; k < octaves.count; ++k) {
        EXPECT_NEAR(octaves.weights[k] / octaves.weights[k - 1], c.persistence, 1e-4f) << k;
    }
}

// Octaves too faint to matter are dropped: at persistence 0.25 the third still weighs 0.0625 of
// the first, and a fourth would weigh 0.0156. Persistence 1 never fades, so it shows the cap of
// five, as does the request for nine.
INSTANTIATE_TEST_SUITE_P(Persistences, OctaveCount,
                         testing::Values(OctaveCase{0.5f, 0, 5}, OctaveCase{0.25f, 0, 3},
                                         OctaveCase{0.6f, 3, 3}, OctaveCase{0.4f, 0, 4},
                                         OctaveCase{1.0f, 0, 5}, OctaveCase{0.6f, 1, 1},
                                         OctaveCase{0.5f, 9, 5}),
                         [](auto const& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, so the persistence is written as a whole percentage.
                             // Two cases that share both numbers would clash.
                             return "Persistence" +
                                    std::to_string(std::lround(info.param.persistence * 100)) +
                                    "Requested" + std::to_string(info.param.requested);
                         });

TEST(OctaveWeights, HalfPersistenceGivesSixteenThirtyFirstsDown) {
    OctaveWeights const octaves(0.5f, 0);
    // Halving weights are 16, 8, 4, 2 and 1 parts of 31, so the first is 16 / 31 * 1.33 = 0.686.
    float const expected[] = {16, 8, 4, 2, 1};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(octaves.weights[k], expected[k] / 31 * 1.33f, 1e-6f);
    // The first octave is not shifted. The later ones are, so that their lattices do not line up
    // at the origin.
    EXPECT_EQ(octaves.offsets[0], Vector2<float>(0.0f, 0.0f));
    EXPECT_EQ(octaves.offsets[4], Vector2<float>(202.2f, 277.7f));
}

NoiseField<float> PlainField(int seed, float cell = 16.0f, float amplitude = 1.0f,
                             float downscale = 1.0f) {
    // Square cells, tiling off and a zero period, leaving only the arguments the tests vary.
    return NoiseField<float>({cell, cell}, amplitude, seed, downscale, false, {0, 0}, true);
}

TEST(NoiseField, LatticeIsAShuffledPermutationWithItsFoldedTwin) {
    NoiseField<float> const field = PlainField(7);
    std::vector<int> sorted(field.Permutation(), field.Permutation() + NewField::kLatticeSize);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(NewField::kLatticeSize);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity);
    EXPECT_FALSE(std::equal(identity.begin(), identity.end(), field.Permutation()));
    for (int i = 0; i < NewField::kLatticeSize; ++i) {
        ASSERT_EQ(field.FoldedPermutation()[i], field.Permutation()[i] % 256) << i;
    }
}

TEST(NoiseField, ValuesRunEvenlyOverOnePointTwoTimesTheAmplitude) {
    NoiseField<float> const field = PlainField(3, 16.0f, 0.5f);
    // For amplitude 0.5 the values span -0.6 to 0.6. The 258 entries leave 257 equal gaps of 1.2 /
    // 257, where 1.2 is the full width of that span. They are stored shuffled, so they must be
    // sorted before the gaps can be checked.
    std::vector<float> values(field.Values(), field.Values() + 258);
    EXPECT_FALSE(std::is_sorted(values.begin(), values.end()));
    std::sort(values.begin(), values.end());
    EXPECT_NEAR(values.front(), -0.6f, 1e-6f);
    EXPECT_NEAR(values.back(), 0.6f, 1e-6f);
    for (int i = 1; i < 258; ++i) EXPECT_NEAR(values[i] - values[i - 1], 1.2f / 257, 1e-5f);
}

TEST(NoiseField, SameArgumentsSampleAlikeAndAnotherSeedDiffers) {
    NoiseField<float> const a = PlainField(11), b = PlainField(11), c = PlainField(12);
    int differing = 0;
    for (int i = 0; i < 200; ++i) {
        Vector2<float> const p(i * 3.7f - 300.0f, i * 1.3f);
        EXPECT_EQ(a.Sample(p), b.Sample(p));
        differing += a.Sample(p) != c.Sample(p);
    }
    // Two seeds may agree by chance at a few of the 200 points, so a small number of matches is
    // allowed.
    EXPECT_GT(differing, 190);
}

TEST(NoiseField, ALatticePointGivesHalfTheValueOfItsCorner) {
    NoiseField<float> const field = PlainField(5, 10.0f);
    for (Vector2<int> const cell : {Vector2<int>(0, 0), Vector2<int>(3, 7), Vector2<int>(-2, -5)}) {
        // This repeats the field's hash: the column picks an entry, which is combined with the row
        // to pick the corner's value. Masking with 4095 wraps negative cells too, so -2 becomes
        // 4094, and the combined index stays within the table.
        int const a = field.Permutation()[cell.x & 4095];
        int const h = field.FoldedPermutation()[(cell.y & 4095) ^ a];
        Vector2<float> const p(cell.x * 10.0f, cell.y * 10.0f);
        EXPECT_FLOAT_EQ(field.SampleUnbounded(p), 0.5f * field.Values()[h]);
        // The whole-pixel overload must agree exactly with the float one.
        EXPECT_EQ(field.Sample(Vector2<int>(cell.x * 10, cell.y * 10)), field.Sample(p));
    }
}

TEST(NoiseField, SampleStaysWithinTheAmplitudeAndSampleUnboundedDoesNot) {
    NoiseField<float> const field = PlainField(9, 8.0f, 0.25f);
    float largest = 0.0f;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            Vector2<float> const p(x * 0.9f, y * 1.1f);
            ASSERT_LE(std::fabs(field.Sample(p)), 0.25f);
            largest = std::max(largest, std::fabs(field.SampleUnbounded(p)));
        }
    }
    // Without a raw value beyond the amplitude, the bound checked above would hold even if Sample
    // never clamped.
    EXPECT_GT(largest, 0.25f);
}

// Floor, not truncation: the pattern runs on smoothly through the origin.
TEST(NoiseFields, AreContinuousAcrossTheOrigin) {
    // Truncation would put -0.001 and 0.001 in the same cell with fractions of opposite sign,
    // which these pairs on both sides of each axis would expose.
    NoiseField<float> const noise = PlainField(2, 4.0f);
    FastFBMField<float> const fast({4.0f, 4.0f}, 1.0f, 2, 0.5f, 1.0f, 0);
    // The cells are 400 pixels wide so that one pixel is a small move even in the finest of five
    // octaves: 16 / 400 = 0.04 of a cell.
    ColorGrainField<float> const grain({400.0f, 400.0f}, 1.0f, 2, 0.5f, 1.0f, 0);
    for (float x = -2.0f; x < 2.0f; x += 0.25f) {
        EXPECT_NEAR(noise.Sample(Vector2<float>(x, -0.001f)),
                    noise.Sample(Vector2<float>(x, 0.001f)), 0.01f);
        EXPECT_NEAR(noise.Sample(Vector2<float>(-0.001f, x)),
                    noise.Sample(Vector2<float>(0.001f, x)), 0.01f);
        EXPECT_NEAR(fast.Sample({x, -0.001f}), fast.Sample({x, 0.001f}), 0.01f);
        EXPECT_NEAR(fast.Sample({-0.001f, x}), fast.Sample({0.001f, x}), 0.01f);
    }
    // Grain is sampled at whole pixels only: neighbours differ by a small step.
    float left[3], right[3];
    for (int y = -3; y < 3; ++y) {
        grain.Sample({-1, y}, left);
        grain.Sample({0, y}, right);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(left[c], right[c], 0.05f);
    }
}

TEST(NoiseField, TilingFitsWholeCellsAndRepeatsWithThePeriod) {
    NoiseField<float> const field({30.0f, 30.0f}, 1.0f, 4, 1.0f, true, {100, 100}, true);
    // 100 / 30 is 3.33 cells. Only a whole number can repeat, so three are used and stretched to
    // 33.33 pixels each.
    EXPECT_EQ(field.CellsPerPeriod(), Vector2<int>(3, 3));
    EXPECT_NEAR(field.CellSize().x, 100.0f / 3, 1e-4f);
    FBMField<float> const fbm({30.0f, 30.0f}, 1.0f, 4, 1.0f, true, {100, 100}, true, 0.5f, 0);
    for (float x = 0.5f; x < 100.0f; x += 7.3f) {
        // The shift is one period forward in x and one back in y, so wrapping is tested in both
        // directions.
        Vector2<float> const p(x, 2.0f * x), shifted(x + 100.0f, 2.0f * x - 100.0f);
        EXPECT_NEAR(field.Sample(p), field.Sample(shifted), 1e-4f);
        EXPECT_NEAR(fbm.Sample(p), fbm.Sample(shifted), 1e-4f);
    }
    // At half scale the period is 50 rendered pixels.
    FBMField<float> const half({30.0f, 30.0f}, 1.0f, 4, 2.0f, true, {100, 100}, true, 0.5f, 0);
    EXPECT_NEAR(half.Sample(Vector2<float>(3.0f, 4.0f)), half.Sample(Vector2<float>(53.0f, 4.0f)),
                1e-4f);
}

TEST(NoiseField, APeriodBelowHalfACellStillHoldsOneCell) {
    NoiseField<float> const field({30.0f, 30.0f}, 1.0f, 4, 1.0f, true, {10, 14}, false);
    // Neither 10 / 30 nor 14 / 30 reaches one cell, and zero cells would leave nothing to sample.
    // The single cell takes the size of the period, which is why the sample repeats after (10,
    // 14).
    EXPECT_EQ(field.CellsPerPeriod(), Vector2<int>(1, 1));
    EXPECT_EQ(field.CellSize(), Vector2<float>(10.0f, 14.0f));
    EXPECT_NEAR(field.Sample(Vector2<float>(2.0f, 3.0f)),
                field.Sample(Vector2<float>(12.0f, 17.0f)), 1e-5f);
}

TEST(FBMField, SumsItsOctavesAndSample4AgreesWithSample) {
    FBMField<float> const fbm({20.0f, 20.0f}, 1.0f, 8, 1.0f, false, {0, 0}, true, 0.5f, 5);
    ASSERT_EQ(fbm.Octaves().count, 5);
    Vector2<float> const p(37.5f, -12.25f);
    float expected = 0.0f;
    float x = p.x / 20.0f, y = p.y / 20.0f;
    // Each octave doubles the position and then adds its own offset. Adding the offset before
    // doubling would give a different pattern.
    for (int k = 0; k < 5; ++k, x += x, y += y) {
        Vector2<float> const o = fbm.Octaves().offsets[k];
        expected += fbm.Octaves().weights[k] * fbm.UnitSample({x + o.x, y + o.y}, {0, 0});
    }
    EXPECT_NEAR(fbm.Sample(p), std::clamp(expected, -1.0f, 1.0f), 1e-6f);
    // The single-octave sample stays the base class's.
    EXPECT_EQ(fbm.SampleUnbounded(p), fbm.UnitSample({p.x / 20.0f, p.y / 20.0f}, {0, 0}));

    float xs[4] = {0.5f, 10.0f, -33.0f, 400.25f}, ys[4] = {1.0f, -7.5f, 2.0f, 99.0f}, out[4];
    fbm.Sample4(xs, ys, out);
    int ixs[4] = {0, 10, -33, 400}, iys[4] = {1, -7, 2, 99};
    float iout[4];
    fbm.Sample4(ixs, iys, iout);
    for (int i = 0; i < 4; ++i) {
        // Exact equality, since the four-at-once path must not show a seam next to pixels sampled
        // singly.
        EXPECT_EQ(out[i], fbm.Sample(Vector2<float>(xs[i], ys[i])));
        EXPECT_EQ(iout[i], fbm.Sample(Vector2<int>(ixs[i], iys[i])));
    }
}

TEST(FastFBMField, ALatticePointOctaveGivesItsGradientEntry) {
    // One requested octave gives it the whole weight of 1.33, so a sample at a lattice point
    // depends on a single table entry.
    FastFBMField<float> const field({12.0f, 12.0f}, 0.8f, 21, 0.5f, 1.0f, 1);
    ASSERT_EQ(field.Octaves().count, 1);
    EXPECT_FLOAT_EQ(field.Octaves().weights[0], 1.33f);
    for (Vector2<int> const cell : {Vector2<int>(0, 0), Vector2<int>(5, -3)}) {
        int const a = field.Permutation()[cell.x & 4095];
        int const h = field.FoldedPermutation()[(cell.y & 4095) ^ a];
        // Entries reach at most 0.6, so the product is at most 0.6 * 0.6 * 1.33 = 0.479 and the
        // clamp to 0.8 does not act here.
        float const expected =
            std::clamp(field.Gradients()[h] * (0.75f * 0.8f) * 1.33f, -0.8f, 0.8f);
        EXPECT_FLOAT_EQ(field.Sample({cell.x * 12.0f, cell.y * 12.0f}), expected);
    }
}

TEST(FastFBMField, GradientsAreSixTenthsLongAndSamplesStayWithinTheAmplitude) {
    // Persistence 1 weighs the five octaves equally, and the cells differ in width and height.
    FastFBMField<float> const field({6.0f, 9.0f}, 0.3f, 1, 1.0f, 1.0f, 0);
    EXPECT_EQ(field.Octaves().count, 5);
    for (int i = 0; i < 256; ++i) EXPECT_LE(std::fabs(field.Gradients()[i]), 0.6f);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_LE(std::fabs(field.Sample({i * 0.77f, i * -0.31f})), 0.3f);
    }
}

TEST(ColorGrainField, ChannelsShareTheLatticeButDifferAndStayWithinTheAmplitude) {
    ColorGrainField<float> const grain({2.5f, 2.5f}, 0.2f, 41, 0.5f, 1.0f, 0);
    EXPECT_EQ(grain.Octaves().count, 5);
    // This lattice has 8192 entries. With 0 as the smallest, 8191 as the largest and no
    // duplicates, every index must occur exactly once.
    std::vector<int> sorted(grain.Permutation(), grain.Permutation() + 8192);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.front(), 0);
    EXPECT_EQ(sorted.back(), 8191);
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (int i = 0; i < 8192; ++i)
        ASSERT_EQ(grain.FoldedPermutation()[i], grain.Permutation()[i] % 512);
    int channelsDiffer = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            float v[3];
            grain.Sample({x, y}, v);
            for (float s : v) ASSERT_LE(std::fabs(s), 0.2f);
            // Counts pixels whose neighbouring channels differ, out of 1600. Equal channels would
            // give gray grain instead of coloured.
            channelsDiffer += v[0] != v[1] && v[1] != v[2];
        }
    }
    EXPECT_GT(channelsDiffer, 1500);
    ColorGrainField<float> const other({2.5f, 2.5f}, 0.2f, 42, 0.5f, 1.0f, 0);
    float a[3], b[3];
    grain.Sample({13, 17}, a);
    other.Sample({13, 17}, b);
    EXPECT_NE(a[0], b[0]);
}

// Values worked out from the seeds and the lattice, table and octave rules by
// a separate calculation in single precision: a wrong draw, swap, table size
// or evaluation order changes them.
TEST(NoiseFields, GiveTheWorkedOutValuesAtGivenPositionsAndSeeds) {
    // If one of these fails, the same seed no longer draws the same noise, so existing settings
    // would render differently. The fast field has cells of 12 by 9, which exposes swapped axes,
    // and two positions have a negative coordinate.
    NoiseField<float> const noise = PlainField(7);
    FastFBMField<float> const fast({12.0f, 9.0f}, 0.8f, 21, 0.5f, 1.0f, 0);
    ColorGrainField<float> const grain({2.5f, 2.5f}, 0.2f, 41, 0.5f, 1.0f, 0);
    struct Expected {
        int x, y;
        float noise, fast, grain[3];
    };
    for (Expected const e :
         {Expected{0, 0, 0.11439686f, -0.17225078f, {0.0022627125f, -0.031727139f, -0.097691581f}},
          Expected{5, 3, 0.18676116f, -0.35904723f, {-0.020409107f, -0.062815189f, 0.014437977f}},
          Expected{-7, 11, 0.20349188f, 0.092140958f, {0.0086693056f, 0.046374068f, -0.041642793f}},
          Expected{
              33, -20, 0.13911124f, -0.046224948f, {-0.012405821f, 0.052070606f, -0.035221454f}},
          Expected{100,
                   250,
                   0.32178217f,
                   0.075106189f,
                   {0.051129151f, -0.0038579707f, -0.012026419f}}}) {
        EXPECT_FLOAT_EQ(noise.Sample(Vector2<int>(e.x, e.y)), e.noise) << e.x << "," << e.y;
        EXPECT_FLOAT_EQ(fast.Sample({static_cast<float>(e.x), static_cast<float>(e.y)}), e.fast)
            << e.x << "," << e.y;
        float g[3];
        grain.Sample({e.x, e.y}, g);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(g[c], e.grain[c], 1e-7f) << e.x << "," << e.y;
    }
}

// A render at downscale 2 samples at half the position what the full render
// samples at the whole.
TEST(NoiseFields, HalfScaleShowsTheFullScalePatternAtHalfThePosition) {
    NoiseField<float> const full = PlainField(6, 24.0f), half = PlainField(6, 24.0f, 1.0f, 2.0f);
    FastFBMField<float> const fastFull({24.0f, 40.0f}, 1.0f, 6, 0.5f, 1.0f, 0);
    FastFBMField<float> const fastHalf({24.0f, 40.0f}, 1.0f, 6, 0.5f, 2.0f, 0);
    ColorGrainField<float> const grainFull({6.0f, 6.0f}, 1.0f, 6, 0.5f, 1.0f, 0);
    ColorGrainField<float> const grainHalf({6.0f, 6.0f}, 1.0f, 6, 0.5f, 2.0f, 0);
    // Start values and steps are even, so halving is exact for negative positions as well. The
    // colour grain needs this because it takes whole-pixel positions only.
    for (int y = -40; y < 200; y += 14) {
        for (int x = -60; x < 400; x += 22) {
            Vector2<float> const p(static_cast<float>(x), static_cast<float>(y));
            Vector2<float> const q(x / 2.0f, y / 2.0f);
            EXPECT_NEAR(half.Sample(q), full.Sample(p), 1e-4f);
            EXPECT_NEAR(fastHalf.Sample(q), fastFull.Sample(p), 1e-4f);
            float g1[3], g2[3];
            grainFull.Sample({x, y}, g1);
            grainHalf.Sample({x / 2, y / 2}, g2);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(g2[c], g1[c], 1e-3f);
        }
    }
}

}  // namespace

namespace {

// The row samplers reuse a cell's hashes along the row: every value must still
// be the one Sample gives, across cells, the origin and the tiling period.
TEST(NoiseField, SampleRowGivesSampleBitForBit) {
    // Cells of whole pixels (their edges on pixels), of thirds (edges rounded
    // either way), below a pixel, and so long that a row stays in one.
    NoiseField<float> const fields[] = {{{7.0f, 9.0f}, 2.0f, 13, 1.5f, false, {0, 0}, true},
                                        {{7.0f, 9.0f}, 2.0f, 13, 1.0f, true, {40, 30}, false},
                                        {{4.0f, 4.0f}, 1.0f, 5, 1.0f, false, {0, 0}, true},
                                        {{3.0f, 3.0f}, 1.0f, 5, 1.0f, false, {0, 0}, false},
                                        {{0.7f, 0.7f}, 1.0f, 5, 1.0f, false, {0, 0}, true},
                                        {{1000.0f, 900.0f}, 30.0f, 8, 1.0f, false, {0, 0}, true}};
    for (NoiseField<float> const& field : fields) {
        for (int y : {-17, 0, 5, 44}) {
            // The longest row runs from -50 to 69 and so crosses the origin and the 40-pixel
            // period of the tiled field. The short ones check that a row may end at any point.
            for (int count : {1, 3, 120}) {
                float row[120];
                field.SampleRow(-50, y, count, row);
                for (int i = 0; i < count; ++i) {
                    float const expected = field.Sample(Vector2<int>(-50 + i, y));
                    // Bits are compared, so a result that is merely close, or a zero of the other
                    // sign, fails.
                    ASSERT_EQ(imaging_test::FloatBits(row[i]), imaging_test::FloatBits(expected))
                        << "cell " << field.CellSize().x << " at " << -50 + i << "," << y;
                }
            }
        }
    }
}

TEST(FastFBMField, SampleManyGivesSampleBitForBit) {
    // The row below is turned with cosine 0.8 and sine 0.6. Each sample moves 0.8 pixels in x and
    // 0.6 in y, so in the first octave the 30 by 4 cells change column about every 37 samples and
    // row about every 7.
    FastFBMField<float> const field({30.0f, 4.0f}, 0.7f, 5, 0.6f, 1.0f, 0);
    std::vector<float> xs, ys;
    for (int i = 0; i < 300; ++i) {
        // A turned row: both coordinates move, cells change now and then.
        xs.push_back(0.8f * (i - 150) - 0.6f * 37.0f);
        ys.push_back(37.0f * 0.8f + 0.6f * (i - 150));
    }
    std::vector<float> out(xs.size());
    field.SampleMany(xs.data(), ys.data(), static_cast<int>(xs.size()), out.data());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Results must not depend on how many points were sampled together, or on whether the
        // previous point lay in the same cell.
        ASSERT_EQ(out[i], field.Sample({xs[i], ys[i]})) << i;
    }
}

}  // namespace
