#pragma once

#include <algorithm>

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
            int const h00 = folded[y0 ^ a];
            int const h10 = folded[y0 ^ b];
            int const h01 = folded[y1 ^ a];
            int const h11 = folded[y1 ^ b];
            for (int c = 0; c < 3; ++c) {
                T const n = Corner(h00 + c, fx, fy) * w00 + Corner(h10 + c, gx, fy) * w10 +
                            Corner(h01 + c, fx, gy) * w01 + Corner(h11 + c, gx, gy) * w11;
                sum[c] += octaves.weights[k] * n;
            }
            x = x + x;
            y = y + y;
        }
        for (int c = 0; c < 3; ++c) out[c] = ClampToAmplitude(sum[c], amplitude);
    }

    // The same three values as Sample for count pixels of row y from column
    // left on, into three planes of count values each, in the same bits:
    // doubling a float is exact, so the octaves' positions match. Octave by
    // octave over the row, so that the compiler can take several pixels at once.
    void SampleRow(int y, int left, int count, T* hue, T* saturation, T* brightness) const {
        std::fill_n(hue, count, T(0));
        std::fill_n(saturation, count, T(0));
        std::fill_n(brightness, count, T(0));
        T const rowY = static_cast<T>(y) * inverseCellSize.y;
        T scale = 1;
        for (int k = 0; k < octaves.count; ++k) {
            OctaveRow(k, rowY * scale + octaves.offsets[k].y, scale, left, count, hue, saturation,
                      brightness);
            scale = scale + scale;
        }
        for (int i = 0; i < count; ++i) {
            hue[i] = ClampToAmplitude(hue[i], amplitude);
            saturation[i] = ClampToAmplitude(saturation[i], amplitude);
            brightness[i] = ClampToAmplitude(brightness[i], amplitude);
        }
    }

    T Amplitude() const { return amplitude; }
    Vector2<T> const& CellSize() const { return cellSize; }
    Vector2<T> const& InverseCellSize() const { return inverseCellSize; }
    OctaveWeights const& Octaves() const { return octaves; }
    int const* Permutation() const { return permutation; }
    int const* FoldedPermutation() const { return folded; }

private:
    // One gradient entry: the three values a corner reads side by side.
    struct Gradient {
        T x;
        T y;
        T constant;
    };

    T Corner(int i, T dx, T dy) const {
        Gradient const& g = gradients[i];
        return dx * g.x + g.constant + dy * g.y;
    }

    static T Corner(Gradient const& g, T dx, T dy) { return dx * g.x + g.constant + dy * g.y; }

    // Adds octave k, its row at lattice height oy, to the three planes. The
    // tables are read through local pointers: the vectoriser does not take
    // loads from a member array indexed by a loaded value.
    void OctaveRow(int k, T oy, T scale, int left, int count, T* __restrict hue,
                   T* __restrict saturation, T* __restrict brightness) const {
        int const iy = FloorToInt(oy);
        T const fy = oy - static_cast<T>(iy);
        T const gy = oy - static_cast<T>(iy + 1);
        T const sy = CubicFade(fy);
        int const y0 = iy & kLatticeMask;
        int const y1 = (iy + 1) & kLatticeMask;
        T const weight = octaves.weights[k];
        T const offset = octaves.offsets[k].x;
        T const inverse = inverseCellSize.x;
        int const* __restrict const lattice = permutation;
        int const* __restrict const hashes = folded;
        Gradient const* __restrict const table = gradients;
        for (int i = 0; i < count; ++i) {
            T const ox = static_cast<T>(left + i) * inverse * scale + offset;
            int const ix = FloorToInt(ox);
            T const fx = ox - static_cast<T>(ix);
            T const gx = ox - static_cast<T>(ix + 1);
            T const sx = CubicFade(fx);
            T const w00 = (1 - sx) * (1 - sy);
            T const w10 = (1 - sy) * sx;
            T const w01 = (1 - sx) * sy;
            T const w11 = sx * sy;
            int const a = lattice[ix & kLatticeMask];
            int const b = lattice[(ix + 1) & kLatticeMask];
            Gradient const* const g00 = table + hashes[y0 ^ a];
            Gradient const* const g10 = table + hashes[y0 ^ b];
            Gradient const* const g01 = table + hashes[y1 ^ a];
            Gradient const* const g11 = table + hashes[y1 ^ b];
            T noise[3];
            for (int c = 0; c < 3; ++c) {
                noise[c] = Corner(g00[c], fx, fy) * w00 + Corner(g10[c], gx, fy) * w10 +
                           Corner(g01[c], fx, gy) * w01 + Corner(g11[c], gx, gy) * w11;
            }
            hue[i] += weight * noise[0];
            saturation[i] += weight * noise[1];
            brightness[i] += weight * noise[2];
        }
    }

    OctaveWeights octaves;
    T amplitude;
    // In rendered pixels.
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    int permutation[kLatticeSize];
    int folded[kLatticeSize];
    Gradient gradients[kGradientCount];
};
