#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "effects/FieldLattice.h"
#include "effects/OctaveWeights.h"
#include "imaging/Vector2.h"

// Three-channel fractal gradient noise for colour film grain: the channels
// share lattice and hashes and read neighbouring table entries. No virtual
// calls, no tiling; sizes in full-resolution pixels divided by the downscale
// factor. Used with T = float only.
template <class T>
class ColorGrainField {
public:
    static constexpr int kLatticeSize = 8192;
    static constexpr int kLatticeMask = kLatticeSize - 1;
    static constexpr int kTableSize = 512;
    static constexpr int kGradientCount = kTableSize + 4;

    // requestedOctaves of 0 or less chooses the count from the persistence.
    ColorGrainField(Vector2<T> cellSize, T amplitude, int seed, T persistence, T downscale,
                    int requestedOctaves);

    // The three octave sums at an integer pixel, each clamped to [-A, A].
    void Sample(Vector2<int> const& p, T* out) const {
        T x = static_cast<T>(p.x) * inverseCellSize.x;
        T y = static_cast<T>(p.y) * inverseCellSize.y;
        T sum[3] = {0, 0, 0};
        for (int k = 0; k < octaves.count; ++k) {
            T const ox = x + octaves.offsets[k].x;
            T const oy = y + octaves.offsets[k].y;
            int const ix = FloorToInt(ox);
            int const iy = FloorToInt(oy);
            T const fx = ox - static_cast<T>(ix);
            T const fy = oy - static_cast<T>(iy);
            T const gx = ox - static_cast<T>(ix + 1);
            T const gy = oy - static_cast<T>(iy + 1);
            T const sx = CubicFade(fx);
            T const sy = CubicFade(fy);
            T const w00 = (1 - sx) * (1 - sy);
            T const w10 = (1 - sy) * sx;
            T const w01 = (1 - sx) * sy;
            T const w11 = sx * sy;
            int const a = permutation[ix & kLatticeMask];
            int const b = permutation[(ix + 1) & kLatticeMask];
            int const y0 = iy & kLatticeMask;
            int const y1 = (iy + 1) & kLatticeMask;
            GradientRecord const& g00 = records[folded[y0 ^ a]];
            GradientRecord const& g10 = records[folded[y0 ^ b]];
            GradientRecord const& g01 = records[folded[y1 ^ a]];
            GradientRecord const& g11 = records[folded[y1 ^ b]];
            for (int c = 0; c < 3; ++c) {
                T const n = g00.Corner(c, fx, fy) * w00 + g10.Corner(c, gx, fy) * w10 +
                            g01.Corner(c, fx, gy) * w01 + g11.Corner(c, gx, gy) * w11;
                sum[c] += octaves.weights[k] * n;
            }
            x = x + x;
            y = y + y;
        }
        for (int c = 0; c < 3; ++c) out[c] = ClampToAmplitude(sum[c], amplitude);
    }

    // Lattice columns of a span of pixels for every octave: what a row sample
    // needs of a column depends on its x only, so a tile works it out once.
    class Columns;
    Columns ColumnsOf(int left, int count) const;

    // The same three values as Sample for the columns' pixels of row y, into
    // three planes of count values each, in the same bits: doubling a float is
    // exact, so the octaves' positions match.
    void SampleRow(Columns const& columns, int y, T* hue, T* saturation, T* brightness) const;

    T Amplitude() const { return amplitude; }
    Vector2<T> const& CellSize() const { return cellSize; }
    Vector2<T> const& InverseCellSize() const { return inverseCellSize; }
    OctaveWeights const& Octaves() const { return octaves; }
    int const* Permutation() const { return permutation; }
    int const* FoldedPermutation() const { return folded; }

private:
    // The gradients a corner of hash h reads, entries h, h + 1 and h + 2 of the
    // gradient table for the three channels, laid out to be loaded as vectors
    // (the fourth lane is 0).
    struct alignas(16) GradientRecord {
        T x[4];
        T y[4];
        T constant[4];

        T Corner(int c, T dx, T dy) const { return dx * x[c] + constant[c] + dy * y[c]; }
    };

    OctaveWeights octaves;
    T amplitude;
    // In rendered pixels.
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    int permutation[kLatticeSize];
    int folded[kLatticeSize];
    // folded in bytes into records.
    std::uint16_t recordOffsets[kLatticeSize];
    GradientRecord records[kTableSize];
};

// What a row sample reads of one pixel's column in every octave, pixel by
// pixel: the fraction and its complement, the fade weights (1 - sx, sx) and
// the permutation entries of the column's two lattice lines.
template <class T>
class ColorGrainField<T>::Columns {
public:
    struct alignas(16) Column {
        T fx;
        T gx;
        T fadeLeft;
        T fadeRight;
    };
    struct Lines {
        std::uint16_t left;
        std::uint16_t right;
    };

    int Count() const { return count; }
    // The octaves' entries of pixel i, one after another.
    Column const* ColumnsAt(int i) const { return columns.data() + i * octaves; }
    Lines const* LinesAt(int i) const { return lines.data() + i * octaves; }

private:
    friend class ColorGrainField<T>;
    int count = 0;
    int octaves = 0;
    std::vector<Column> columns;
    std::vector<Lines> lines;
};
