#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "effects/FastFBMField.h"

// Runs in effects_tests and again as FastFBMField.WithoutAvx2 (VELMO_NO_AVX2=1):
// the AVX2 and the SSE2 kernels must both give Sample's bits.
namespace {

std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

struct Positions {
    std::vector<float> xs, ys;
};

// A row of count pixels from (x0, y0), turned by the angle as the scratches
// turn theirs.
Positions TurnedRow(float x0, float y0, int count, float angle) {
    float const c = std::cos(angle), s = -std::sin(angle);
    Positions p;
    for (int i = 0; i < count; ++i) {
        float const x = x0 + static_cast<float>(i);
        p.xs.push_back(c * x - s * y0);
        p.ys.push_back(y0 * c + s * x);
    }
    return p;
}

struct FieldCase {
    std::string name;
    Vector2<float> cell;
    float persistence;
    int octaves;
    float x0, y0, angle;
    int count;
};

void PrintTo(FieldCase const& c, std::ostream* os) {
    *os << c.name;
}

class SampleManyBits : public testing::TestWithParam<FieldCase> {};

TEST_P(SampleManyBits, GivesSampleBitForBit) {
    FieldCase const c = GetParam();
    FastFBMField<float> const field(c.cell, 0.7f, 5, c.persistence, 1.0f, c.octaves);
    Positions const p = TurnedRow(c.x0, c.y0, c.count, c.angle);
    std::vector<float> out(p.xs.size(), -99.0f);
    field.SampleMany(p.xs.data(), p.ys.data(), c.count, out.data());
    for (int i = 0; i < c.count; ++i) {
        ASSERT_EQ(Bits(out[i]), Bits(field.Sample({p.xs[i], p.ys[i]})))
            << i << " at " << p.xs[i] << ", " << p.ys[i];
    }
}

// Cells far wider than a chunk (one cell for all of it), a few pixels wide
// (several per eight lanes) and below a pixel (a new one every lane); odd
// counts and chunk tails; negative and large positions.
INSTANTIATE_TEST_SUITE_P(
    Fields, SampleManyBits,
    testing::Values(FieldCase{"OneCellPerChunk", {60000.0f, 60000.0f}, 1.0f, 0, 10, 20, 0.9f, 300},
                    FieldCase{"LongThinCells", {3000.0f, 80.0f}, 0.7f, 0, 900, 37, 0.95f, 517},
                    FieldCase{"SteepRow", {3000.0f, 80.0f}, 0.7f, 5, 0, 3, 3.2f, 257},
                    FieldCase{"SmallCellsAlongARow", {22.8f, 22.8f}, 0.4f, 0, 0, 11, 0.0f, 255},
                    FieldCase{"CellsBelowAPixel", {0.7f, 0.3f}, 0.5f, 5, 0, 1, 0.3f, 129},
                    FieldCase{"OnePosition", {5.0f, 5.0f}, 0.5f, 2, 3, 4, 0.0f, 1},
                    FieldCase{"SevenPositions", {5.0f, 5.0f}, 0.5f, 2, 3, 4, 0.5f, 7},
                    FieldCase{"NinePositions", {5.0f, 5.0f}, 0.5f, 2, 3, 4, 0.5f, 9},
                    FieldCase{"NegativePositions", {13.0f, 9.0f}, 0.6f, 0, -700, -333, 0.2f, 300},
                    FieldCase{"AcrossZero", {4.0f, 4.0f}, 0.6f, 0, -150, -2, 0.001f, 300},
                    FieldCase{"LargePositions", {7.0f, 7.0f}, 0.6f, 0, 3.0e6f, -4.1e6f, 1.1f, 300}),
    [](testing::TestParamInfo<FieldCase> const& info) { return info.param.name; });

TEST(FastFBMField, SampleManyGivesSampleOnCellEdgesAndForNotANumber) {
    FastFBMField<float> const field({8.0f, 4.0f}, 1.0f, 9, 0.5f, 1.0f, 0);
    Positions p;
    for (int i = 0; i < 203; ++i) {
        // Whole cells, a rounding step either side, and negative ones.
        float const edge = 8.0f * static_cast<float>(i / 3 - 30);
        float const x = i % 3 == 0 ? edge : std::nextafter(edge, i % 3 == 1 ? -1e9f : 1e9f);
        p.xs.push_back(x);
        p.ys.push_back(4.0f * static_cast<float>(i % 7 - 3));
    }
    p.xs[100] = std::numeric_limits<float>::quiet_NaN();
    p.ys[101] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> out(p.xs.size());
    field.SampleMany(p.xs.data(), p.ys.data(), static_cast<int>(p.xs.size()), out.data());
    for (std::size_t i = 0; i < p.xs.size(); ++i) {
        ASSERT_EQ(Bits(out[i]), Bits(field.Sample({p.xs[i], p.ys[i]}))) << i;
    }
    EXPECT_TRUE(std::isnan(out[100]) && std::isnan(out[101]));

    // The same among positions that all lie in one cell.
    FastFBMField<float> const coarse({5000.0f, 5000.0f}, 1.0f, 9, 0.5f, 1.0f, 2);
    Positions q = TurnedRow(10.0f, 10.0f, 40, 0.3f);
    q.xs[17] = std::numeric_limits<float>::quiet_NaN();
    coarse.SampleMany(q.xs.data(), q.ys.data(), 40, out.data());
    for (std::size_t i = 0; i < 40; ++i) {
        ASSERT_EQ(Bits(out[i]), Bits(coarse.Sample({q.xs[i], q.ys[i]}))) << i;
    }
}

// Above its floor a sample is exact; at or below, the floor stands in for it.
TEST(FastFBMField, SampleManyAboveGivesEverySampleThatRisesAboveItsFloor) {
    FastFBMField<float> const field({300.0f, 40.0f}, 0.5f, 4, 0.7f, 1.0f, 0);
    Positions const p = TurnedRow(-40.0f, 75.0f, 700, 0.95f);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const infinity = std::numeric_limits<float>::infinity();
    // Floors that drop samples early, late or never (below -A, minus
    // infinity, not a number), varying along the row.
    std::vector<float> const levels = {0.3f, 0.1f, -0.2f, 0.45f, 0.9f, -0.6f, -infinity, nan};
    for (float level : levels) {
        std::vector<float> floors(p.xs.size());
        for (std::size_t i = 0; i < floors.size(); ++i) {
            floors[i] = i % 5 == 4 ? -infinity : level + 0.001f * static_cast<float>(i % 11);
        }
        std::vector<float> out(p.xs.size());
        field.SampleManyAbove(p.xs.data(), p.ys.data(), floors.data(), 700, out.data());
        int standIns = 0;
        for (std::size_t i = 0; i < p.xs.size(); ++i) {
            float const sample = field.Sample({p.xs[i], p.ys[i]});
            if (Bits(out[i]) == Bits(sample)) continue;
            ASSERT_EQ(Bits(out[i]), Bits(floors[i])) << level << " at " << i;
            ASSERT_LE(sample, floors[i]) << level << " at " << i;
            ++standIns;
        }
        if (level == 0.3f || level == 0.9f) {
            EXPECT_GT(standIns, 100) << level;
        }
        if (!(level >= -0.5f)) {
            EXPECT_EQ(standIns, 0) << level;
        }
    }
}

// Beyond the lattice's int range an octave is no longer bounded (its fraction
// is not one): positions there, or not finite, must never leave early.
TEST(FastFBMField, SampleManyAboveGivesSampleFarOutsideTheLattice) {
#if defined(__SANITIZE_ADDRESS__)
    // The tree with the address checker checks integer overflow too, and the
    // single samples this compares with overflow ints this far out.
    GTEST_SKIP() << "single samples overflow ints this far outside the lattice";
#endif
    FastFBMField<float> const field({1.0f, 1.0f}, 0.5f, 4, 0.9f, 1.0f, 5);
    float const infinity = std::numeric_limits<float>::infinity();
    Positions p;
    for (int i = 0; i < 300; ++i) {
        float const far = (i % 2 == 0 ? 1.0f : -1.0f) * (3.0e9f + 4096.0f * static_cast<float>(i));
        p.xs.push_back(i % 7 == 3 ? (i % 2 == 0 ? infinity : -infinity) : far);
        p.ys.push_back(i % 5 == 2 ? 1.0f : -far);
    }
    std::vector<float> const floors(p.xs.size(), 0.1f);
    std::vector<float> out(p.xs.size());
    field.SampleManyAbove(p.xs.data(), p.ys.data(), floors.data(), 300, out.data());
    for (std::size_t i = 0; i < p.xs.size(); ++i) {
        float const sample = field.Sample({p.xs[i], p.ys[i]});
        if (Bits(out[i]) == Bits(sample)) continue;
        ASSERT_EQ(Bits(out[i]), Bits(floors[i])) << i << " at " << p.xs[i] << ", " << p.ys[i];
        ASSERT_LE(sample, floors[i]) << i << " at " << p.xs[i] << ", " << p.ys[i];
    }
}

}  // namespace
