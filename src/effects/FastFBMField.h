#pragma once

#include "effects/FieldLattice.h"
#include "effects/OctaveWeights.h"
#include "imaging/Vector2.h"

// Fractal gradient noise of up to five octaves without virtual calls or
// tiling, for the effects that sample several fields per pixel (dust and
// scratches). Sizes are in full-resolution pixels divided by the downscale
// factor. Used with T = float only.
template <class T>
class FastFBMField {
public:
    static constexpr int kLatticeSize = 4096;
    static constexpr int kLatticeMask = kLatticeSize - 1;
    static constexpr int kTableSize = 256;
    static constexpr int kGradientCount = kTableSize + 2;

    // requestedOctaves of 0 or less chooses the count from the persistence.
    FastFBMField(Vector2<T> cellSize, T amplitude, int seed, T persistence, T downscale,
                 int requestedOctaves);

    // Octave sum at a pixel position, clamped to [-A, A].
    T Sample(Vector2<T> const& p) const {
        T x = p.x * inverseCellSize.x;
        T y = p.y * inverseCellSize.y;
        T sum = 0;
        for (int k = 0; k < octaves.count; ++k) {
            sum += Octave(x + octaves.offsets[k].x, y + octaves.offsets[k].y) * scaledAmplitude *
                   octaves.weights[k];
            x = x + x;
            y = y + y;
        }
        return ClampToAmplitude(sum, amplitude);
    }

    // out[i] = Sample((xs[i], ys[i])) for i = 0..count-1, bit for bit, a
    // lattice cell's hashes looked up once while neighbouring positions stay
    // in it: for rows of pixels, where cells span many of them.
    void SampleMany(T const* xs, T const* ys, int count, T* out) const;

    T Amplitude() const { return amplitude; }
    Vector2<T> const& CellSize() const { return cellSize; }
    OctaveWeights const& Octaves() const { return octaves; }
    int const* Permutation() const { return permutation; }
    int const* FoldedPermutation() const { return folded; }
    T const* Gradients() const { return gradients; }

private:
    static constexpr int kChunk = 256;
    void SampleChunk(T const* xs, T const* ys, int count, T* out) const;

    // The hashes of the four corners of one lattice cell.
    struct Cell {
        int h00, h10, h01, h11;
    };
    Cell HashCell(int ix, int iy) const {
        int const a = permutation[ix & kLatticeMask];
        int const b = permutation[(ix + 1) & kLatticeMask];
        int const y0 = iy & kLatticeMask;
        int const y1 = (iy + 1) & kLatticeMask;
        return {folded[y0 ^ a], folded[y0 ^ b], folded[y1 ^ a], folded[y1 ^ b]};
    }
    // One octave at (x, y) in lattice units.
    T Octave(T x, T y) const {
        int const ix = FloorToInt(x);
        int const iy = FloorToInt(y);
        return Blend(HashCell(ix, iy), x - static_cast<T>(ix), y - static_cast<T>(iy));
    }
    // The octave inside a cell at fractions (fx, fy).
    T Blend(Cell const& cell, T fx, T fy) const {
        T const sx = CubicFade(fx);
        T const sy = CubicFade(fy);
        T const e00 = Corner(cell.h00, fx, fy);
        T const e10 = Corner(cell.h10, fx - 1, fy);
        T const e01 = Corner(cell.h01, fx, fy - 1);
        T const e11 = Corner(cell.h11, fx - 1, fy - 1);
        T const a0 = e00 - (e00 - e10) * sx;
        T const a1 = e01 - (e01 - e11) * sx;
        return a0 - sy * (a0 - a1);
    }
    // A signed diagonal gradient chosen by the hash bits, plus a random offset.
    T Corner(int h, T dx, T dy) const {
        return (h >= 128 ? -dx : dx) + ((h & 1) != 0 ? -dy : dy) + gradients[h];
    }

    OctaveWeights octaves;
    T amplitude;
    T scaledAmplitude;
    // In rendered pixels.
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    int permutation[kLatticeSize];
    int folded[kLatticeSize];
    // Only entries 0..255 are read.
    T gradients[kGradientCount];
};
