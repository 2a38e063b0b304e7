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
    // As SampleMany where a sample may rise above floors[i]; where the octaves
    // still to come provably cannot lift it there, they may be skipped and
    // out[i] be floors[i] (the sample being at most that). For callers that
    // only see how far a sample exceeds a level. out must not overlap the
    // inputs.
    void SampleManyAbove(T const* xs, T const* ys, T const* floors, int count, T* out) const;

    T Amplitude() const { return amplitude; }
    Vector2<T> const& CellSize() const { return cellSize; }
    OctaveWeights const& Octaves() const { return octaves; }
    int const* Permutation() const { return permutation; }
    int const* FoldedPermutation() const { return folded; }
    T const* Gradients() const { return gradients; }

private:
    static constexpr int kChunk = 256;
    struct Chunk;
    // SampleManyAbove, or SampleMany where floors is null.
    void SampleChunks(T const* xs, T const* ys, T const* floors, int count, T* out) const;
    void SampleChunk(T const* xs, T const* ys, T const* floors, int count, T* out, bool avx2) const;
    int DropSettled(Chunk& chunk, int count, T reach, int remaining, bool avx2) const;
    void AddOctave(int k, T const* px, T const* py, int count, T* sum) const;

    // The terms of the four corners of one lattice cell: the signs of the
    // x and y offsets and the gradient offset, chosen by the corner's hash.
    struct Corners {
        T xSign[4], ySign[4], offset[4];
    };
    Corners CornersOf(int ix, int iy) const {
        int const a = permutation[ix & kLatticeMask];
        int const b = permutation[(ix + 1) & kLatticeMask];
        int const y0 = iy & kLatticeMask;
        int const y1 = (iy + 1) & kLatticeMask;
        int const hashes[4] = {folded[y0 ^ a], folded[y0 ^ b], folded[y1 ^ a], folded[y1 ^ b]};
        Corners corners;
        for (int c = 0; c < 4; ++c) {
            corners.xSign[c] = hashes[c] >= 128 ? T(-1) : T(1);
            corners.ySign[c] = (hashes[c] & 1) != 0 ? T(-1) : T(1);
            corners.offset[c] = gradients[hashes[c]];
        }
        return corners;
    }
    // One octave at (x, y) in lattice units.
    T Octave(T x, T y) const {
        int const ix = FloorToInt(x);
        int const iy = FloorToInt(y);
        return Blend(CornersOf(ix, iy), x - static_cast<T>(ix), y - static_cast<T>(iy));
    }
    // The octave inside a cell at fractions (fx, fy): per corner a signed
    // diagonal gradient plus a random offset, faded across the cell.
    static T Blend(Corners const& c, T fx, T fy) {
        T const dx1 = fx - 1;
        T const dy1 = fy - 1;
        T const e00 = fx * c.xSign[0] + fy * c.ySign[0] + c.offset[0];
        T const e10 = dx1 * c.xSign[1] + fy * c.ySign[1] + c.offset[1];
        T const e01 = fx * c.xSign[2] + dy1 * c.ySign[2] + c.offset[2];
        T const e11 = dx1 * c.xSign[3] + dy1 * c.ySign[3] + c.offset[3];
        T const sx = CubicFade(fx);
        T const sy = CubicFade(fy);
        T const a0 = e00 - (e00 - e10) * sx;
        T const a1 = e01 - (e01 - e11) * sx;
        return a0 - sy * (a0 - a1);
    }

    OctaveWeights octaves;
    T amplitude;
    T scaledAmplitude;
    // In rendered pixels.
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    // reach[k]: the most that octaves k.. can still change a sum by.
    T reach[OctaveWeights::kMaxOctaves] = {};
    int permutation[kLatticeSize];
    int folded[kLatticeSize];
    // Only entries 0..255 are read.
    T gradients[kGradientCount];
};
