/*
 * Checks that different ways of summing noise octaves over a row of pixels agree exactly. The
 * parameterized test builds a field for each case, fills a row with one OctaveSumRow call and
 * compares every sample with OctaveSum at that pixel. The two kernel tests give AddOctave and
 * AddOctaveAvx2 the same positions and the same starting sums, once reading prepared column tables
 * and once the lattice itself, then compare the sums. KernelPositions makes the positions for both
 * kernel tests, which are skipped on a processor without AVX2.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "effects/FBMField.h"
#include "effects/FBMFieldOctavePass.h"
#include "imaging/CpuFeatures.h"
#include "imaging/ImageTestSupport.h"

// The fractal grain a row at a time: the row kernels give the per-pixel sums
// to the bit, with and without AVX2.
namespace {

using imaging_test::FloatBits;

struct RowFieldCase {
    char const* label;
    float cell;
    float downscale;
    bool tiling;
    bool quintic;
    int octaves;
};

// GoogleTest finds this overload by argument lookup, so a failure shows the label and not the
// struct's raw bytes.
void PrintTo(RowFieldCase const& c, std::ostream* os) {
    *os << c.label;
}

class OctaveSumRow : public testing::TestWithParam<RowFieldCase> {};

TEST_P(OctaveSumRow, GivesOctaveSumBitForBit) {
    RowFieldCase const& c = GetParam();
    FBMField<float> const field({c.cell, c.cell * 1.3f}, 0.8f, 29, c.downscale, c.tiling, {50, 31},
                                c.quintic, 0.5f, c.octaves);
    // Odd widths, a chunk's edges, negative positions and the lattice's wrap.
    struct Row {
        int x0, y, count;
    };
    // The counts 255, 256 and 257 sit on either side of a power of two, and the last row runs from
    // x 4090 to 4098, across 4096.
    for (Row const row : {Row{-300, -33, 613}, Row{-1, 0, 1}, Row{0, 17, 7}, Row{5, -1, 255},
                          Row{-128, 4, 256}, Row{3, 9, 257}, Row{4090, 2, 9}}) {
        // The filler makes a pixel that the row call leaves unwritten show up as a mismatch.
        std::vector<float> out(static_cast<std::size_t>(row.count), -7.0f);
        field.OctaveSumRow(row.x0, row.y, row.count, out.data());
        for (int i = 0; i < row.count; ++i) {
            float const expected =
                field.OctaveSum({static_cast<float>(row.x0 + i), static_cast<float>(row.y)});
            // Comparing bits tells -0.0 from 0.0, which a float comparison would treat as equal.
            ASSERT_EQ(FloatBits(out[i]), FloatBits(expected))
                << "x " << row.x0 + i << " y " << row.y << ": " << out[i] << " " << expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OctaveSumRow,
    testing::Values(RowFieldCase{"CellsBelowAPixel", 0.3f, 1.0f, false, true, 5},
                    RowFieldCase{"CellOfAPixel", 1.0f, 1.0f, false, true, 5},
                    RowFieldCase{"GrainOfInfrared", 3.3f, 1.0f, false, true, 5},
                    RowFieldCase{"GrainOfPush3200", 8.0f, 1.0f, false, true, 5},
                    RowFieldCase{"Downscaled", 7.0f, 2.5f, false, true, 3},
                    RowFieldCase{"Cubic", 2.5f, 1.0f, false, false, 4},
                    RowFieldCase{"LargeCells", 40.0f, 1.0f, false, true, 2},
                    RowFieldCase{"Tiling", 3.0f, 1.0f, true, true, 5},
                    RowFieldCase{"TilingSmallCells", 0.9f, 1.0f, true, false, 5}),
    [](auto const& info) { return std::string(info.param.label); });

// Column tables of made-up values (not all of them pleasant) and positions
// that step through them at rates that take every way the vector kernel
// fetches columns.
struct ColumnTables {
    static constexpr int kFirst = -37;
    int columns;
    std::vector<float> data;

    // One buffer holds six tables back to back, each with the slack after its columns, so the
    // stride in Columns must use the same sum.
    explicit ColumnTables(int columns)
        : columns(columns), data(6 * static_cast<std::size_t>(columns + kOctaveColumnsSlack)) {
        std::uint32_t state = 12345u;
        for (float& v : data) {
            state = state * 1664525u + 1013904223u;
            // The shift leaves 24 bits, so the difference lies in -2^23 to 2^23 - 1, which a float
            // holds exactly, and the quotient in -2 to just under 2.
            v = static_cast<float>(static_cast<int>(state >> 8) - (1 << 23)) / (1 << 22);
        }
        data[3] = -0.0f;
        data[4] = std::numeric_limits<float>::denorm_min();
    }
    // The result points into data, so this object must outlive any pass built from it.
    OctaveColumns Columns() const {
        std::size_t const stride = static_cast<std::size_t>(columns + kOctaveColumnsSlack);
        float const* p = data.data();
        return {p,     p + stride, p + 2 * stride, p + 3 * stride, p + 4 * stride, p + 5 * stride,
                kFirst};
    }
};

// Non-decreasing positions from start by step, some of them landing, with
// the offset added, exactly on a lattice line or just below one.
std::vector<float> KernelPositions(float start, float step, float offset, int count) {
    std::vector<float> xs;
    for (int i = 0; i < count; ++i) {
        float x = start + step * static_cast<float>(i);
        float const line = std::floor(x + offset) - offset;
        if (i % 11 == 3) x = line;
        if (i % 11 == 7) x = std::nextafter(line, -1e30f);
        // Moving a position down to a line can put it below its predecessor, so the larger one is
        // kept. With step 0 and start -36.75, position 3 would drop to -37.25, before the first
        // column, but stays at -36.75.
        xs.push_back(i > 0 && x < xs.back() ? xs.back() : x);
    }
    return xs;
}

TEST(OctaveKernels, Avx2FromColumnsGivesTheSameBits) {
    if (!ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
    ColumnTables const tables(400);
    for (bool quintic : {true, false}) {
        // Eight positions span seven steps, so 8/7 puts the last one 8 columns past the first,
        // 15/7 puts it 15 past and 31/7 puts it 31 past.
        for (float step : {0.0f, 0.05f, 0.31f, 1.0f, 8.0f / 7.0f, 2.0f, 15.0f / 7.0f, 3.0f, 4.0f,
                           31.0f / 7.0f, 4.6f}) {
            for (int count : {1, 7, 8, 9, 37, 64}) {
                float const offset = 0.25f;
                // Adding the offset gives -36.5, half a cell into column -37, the first one the
                // tables hold. The longest run, 63 steps of 4.6, ends near 253, within the 400
                // columns.
                float const start = static_cast<float>(ColumnTables::kFirst) + 0.5f - offset;
                std::vector<float> const xs = KernelPositions(start, step, offset, count);
                OctavePass const pass{tables.Columns(), offset, 0.37f, 0.6f, quintic};
                std::vector<float> scalar(static_cast<std::size_t>(count));
                // The kernels add to what is already there, so the sums start from varied values.
                // A -0.0 stays negative only if a negative zero is added, which exposes a
                // difference in the sign of a zero term.
                for (int i = 0; i < count; ++i) scalar[i] = i % 5 == 0 ? -0.0f : 0.1f * i;
                std::vector<float> vector = scalar;
                AddOctave(pass, xs.data(), count, scalar.data());
                AddOctaveAvx2(pass, xs.data(), count, vector.data());
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(FloatBits(vector[i]), FloatBits(scalar[i]))
                        << "step " << step << " count " << count << " pixel " << i;
                }
            }
        }
    }
}

TEST(OctaveKernels, Avx2FromTheLatticeGivesTheSameBits) {
    if (!ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 here";
    NoiseField<float> const field({1.0f, 1.0f}, 1.0f, 71, 1.0f, false, {0, 0}, true);
    alignas(16) HashCornerParts corners[kCornerHashes];
    // The corner parts must be filled before a lattice that uses them is handed to a kernel.
    FillHashCornerParts(field.Values(), corners);
    for (bool quintic : {true, false}) {
        // With the pass's offset of 202.2 added, the first lattice positions range from about
        // -4798.3 to 123658.9, so negative and large indices are both covered.
        for (float start : {-5000.5f, -3.0f, 0.0f, 4094.25f, 123456.7f}) {
            for (int count : {1, 9, 40}) {
                // Lattice lines across the lattice's wrap.
                OctaveLattice const lattice{
                    field.Permutation(), field.FoldedPermutation(), corners, 4095, 0, 0.3f, -0.7f};
                // The columns stay empty because these overloads are given the lattice to read
                // from.
                OctavePass const pass{{}, 202.2f, 0.9f, 0.25f, quintic};
                std::vector<float> const xs = KernelPositions(start, 3.7f, pass.offset, count);
                std::vector<float> scalar(static_cast<std::size_t>(count), 0.5f);
                std::vector<float> vector = scalar;
                AddOctave(pass, lattice, xs.data(), count, scalar.data());
                AddOctaveAvx2(pass, lattice, xs.data(), count, vector.data());
                for (int i = 0; i < count; ++i) {
                    ASSERT_EQ(FloatBits(vector[i]), FloatBits(scalar[i]))
                        << "start " << start << " pixel " << i;
                }
            }
        }
    }
}

}  // namespace
