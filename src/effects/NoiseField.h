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
        int const ix = FloorToInt(p.x);
        int const iy = FloorToInt(p.y);
        T const fx = p.x - static_cast<T>(ix);
        T const fy = p.y - static_cast<T>(iy);
        T const gx = p.x - static_cast<T>(ix + 1);
        T const gy = p.y - static_cast<T>(iy + 1);
        T const sx = quintic ? QuinticFade(fx) : CubicFade(fx);
        T const sy = quintic ? QuinticFade(fy) : CubicFade(fy);
        int x0 = ix, x1 = ix + 1, y0 = iy, y1 = iy + 1;
        if (tiling) {
            x0 = Positive_iMod(x0, cells.x);
            x1 = Positive_iMod(x1, cells.x);
            y0 = Positive_iMod(y0, cells.y);
            y1 = Positive_iMod(y1, cells.y);
        }
        int const a = permutation[x0 & kLatticeMask];
        int const b = permutation[x1 & kLatticeMask];
        int const h00 = folded[(y0 & kLatticeMask) ^ a];
        int const h10 = folded[(y0 & kLatticeMask) ^ b];
        int const h01 = folded[(y1 & kLatticeMask) ^ a];
        int const h11 = folded[(y1 & kLatticeMask) ^ b];
        return Corner(h00, fx, fy) * ((1 - sx) * (1 - sy)) + Corner(h10, gx, fy) * (sx * (1 - sy)) +
               Corner(h01, fx, gy) * ((1 - sx) * sy) + Corner(h11, gx, gy) * (sx * sy);
    }

    T Amplitude() const { return amplitude; }
    // In rendered pixels.
    Vector2<T> const& CellSize() const { return cellSize; }
    Vector2<T> const& InverseCellSize() const { return inverseCellSize; }
    Vector2<int> const& CellsPerPeriod() const { return cellsPerPeriod; }
    bool Quintic() const { return quintic; }
    T const* Values() const { return values; }

private:
    T Corner(int h, T dx, T dy) const {
        return T(0.5) * values[h] + dx * values[h + 1] + dy * values[h + 2];
    }

    T amplitude;
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    Vector2<int> cellsPerPeriod;
    bool quintic;
    // Evenly spaced over +-1.2 A, shuffled.
    T values[kValueCount];
};

extern template class NoiseField<float>;
