#pragma once

#include "effects/FieldLattice.h"
#include "imaging/NumericHelpers.h"
#include "imaging/Vector2.h"

// Root of the seeded lattice-noise fields that are sampled through virtual
// calls: the hashed lattice and its optional repeat.
class NewField {
public:
    static constexpr int kLatticeSize = 4096;
    static constexpr int kLatticeMask = kLatticeSize - 1;
    static constexpr int kTableSize = 256;

    virtual ~NewField() = default;

    bool Tiling() const { return tiling; }
    Vector2<int> const& Period() const { return period; }
    int const* Permutation() const { return permutation; }
    int const* FoldedPermutation() const { return folded; }

protected:
    NewField(int seed, bool tiling, Vector2<int> period);

    bool tiling;
    // In full-resolution pixels.
    Vector2<int> period;
    int tableSize = kTableSize;
    int permutation[kLatticeSize];
    int folded[kLatticeSize];
};

// Single-octave value-and-gradient noise with amplitude A: a pure function of
// the pixel position once built. Sizes are in full-resolution pixels and
// divided by the downscale factor, so every render scale shows one pattern.
// Used with T = float only.
template <class T>
class NoiseField : public NewField {
public:
    static constexpr int kValueCount = kTableSize + 2;

    // The period is ignored unless tiling is on; with tiling, a whole number of
    // cells (at least one) fits the period.
    NoiseField(Vector2<T> cellSize, T amplitude, int seed, T downscale, bool tiling,
               Vector2<int> period, bool quintic);

    // Clamped to [-A, A].
    virtual T Sample(Vector2<T> const& p) const {
        return ClampToAmplitude(SampleUnbounded(p), amplitude);
    }
    virtual T SampleUnbounded(Vector2<T> const& p) const {
        return UnitSample({p.x * inverseCellSize.x, p.y * inverseCellSize.y}, cellsPerPeriod);
    }
    virtual T Sample(Vector2<int> const& p) const {
        return Sample(Vector2<T>(static_cast<T>(p.x), static_cast<T>(p.y)));
    }
    virtual T SampleUnbounded(Vector2<int> const& p) const {
        return SampleUnbounded(Vector2<T>(static_cast<T>(p.x), static_cast<T>(p.y)));
    }

    // One lattice value at p in lattice units, unclamped; cells are the wrap
    // moduli used when tiling.
    T UnitSample(Vector2<T> const& p, Vector2<int> const& cells) const {
        Axis const x = LatticeAxis(p.x, cells.x);
        Axis const y = LatticeAxis(p.y, cells.y);
        return Blend(HashCell(x, y), x, y);
    }

    // out[i] = Sample((x0 + i, y)) for i = 0..count-1, bit for bit, a lattice
    // cell's hashes looked up once while the row stays in it. Non-virtual:
    // the single octave of this class.
    void SampleRow(int x0, int y, int count, T* out) const;

    T Amplitude() const { return amplitude; }

    // A corner's value (a + dx b) + c with the parts that stay along a row,
    // for each corner of a cell.
    struct CornerParts {
        T a, b, c;
    };
    // Those of the corner of hash h of values, on a row at the offset dy from it.
    static CornerParts PartsOf(T const* values, int h, T dy) {
        return {T(0.5) * values[h], values[h + 1], dy * values[h + 2]};
    }
    struct RunCorners {
        CornerParts c00, c10, c01, c11;
    };

    // In rendered pixels.
    Vector2<T> const& CellSize() const { return cellSize; }
    Vector2<T> const& InverseCellSize() const { return inverseCellSize; }
    Vector2<int> const& CellsPerPeriod() const { return cellsPerPeriod; }
    bool Quintic() const { return quintic; }
    T const* Values() const { return values; }

protected:
    // Where a coordinate falls on the lattice: its cell (wrapped when tiling),
    // the offsets from the cell's two edges and the fade.
    struct Axis {
        int lower, upper;
        T fraction, fromUpper, fade;
    };
    Axis LatticeAxis(T v, int cells) const {
        int const i = FloorToInt(v);
        T const f = v - static_cast<T>(i);
        Axis axis{i, i + 1, f, v - static_cast<T>(i + 1), quintic ? QuinticFade(f) : CubicFade(f)};
        if (tiling) {
            axis.lower = Positive_iMod(axis.lower, cells);
            axis.upper = Positive_iMod(axis.upper, cells);
        }
        return axis;
    }

private:
    struct Cell {
        int h00, h10, h01, h11;
    };
    Cell HashCell(Axis const& x, Axis const& y) const {
        int const a = permutation[x.lower & kLatticeMask];
        int const b = permutation[x.upper & kLatticeMask];
        int const y0 = y.lower & kLatticeMask;
        int const y1 = y.upper & kLatticeMask;
        return {folded[y0 ^ a], folded[y0 ^ b], folded[y1 ^ a], folded[y1 ^ b]};
    }
    T Blend(Cell const& c, Axis const& x, Axis const& y) const {
        T const sx = x.fade, sy = y.fade;
        return Corner(c.h00, x.fraction, y.fraction) * ((1 - sx) * (1 - sy)) +
               Corner(c.h10, x.fromUpper, y.fraction) * (sx * (1 - sy)) +
               Corner(c.h01, x.fraction, y.fromUpper) * ((1 - sx) * sy) +
               Corner(c.h11, x.fromUpper, y.fromUpper) * (sx * sy);
    }
    T Corner(int h, T dx, T dy) const {
        return T(0.5) * values[h] + dx * values[h + 1] + dy * values[h + 2];
    }
    // SampleRow's pixels x.. in the lattice column lower, where the row's fade is sy.
    void SampleRun(RunCorners const& corners, T sy, int x, int lower, int count, T* out) const;

    T amplitude;
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    Vector2<int> cellsPerPeriod;
    bool quintic;
    // Evenly spaced over +-1.2 A, shuffled.
    T values[kValueCount];
};
