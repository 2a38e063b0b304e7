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
    // left on, into three planes of count values each. Gives the same bits
    // as Sample: doubling a float is exact, so the octaves' positions match.
    void SampleRow(int y, int left, int count, T* hue, T* saturation, T* brightness) const {
        T* const planes[3] = {hue, saturation, brightness};
        for (int c = 0; c < 3; ++c) std::fill_n(planes[c], count, T(0));
        T const rowY = static_cast<T>(y) * inverseCellSize.y;
        T scale = 1;
        for (int k = 0; k < octaves.count; ++k) {
            T const oy = rowY * scale + octaves.offsets[k].y;
            int const iy = FloorToInt(oy);
            T const fy = oy - static_cast<T>(iy);
            T const gy = oy - static_cast<T>(iy + 1);
            T const sy = CubicFade(fy);
            int const y0 = iy & kLatticeMask;
            int const y1 = (iy + 1) & kLatticeMask;
            T const weight = octaves.weights[k];
            for (int i = 0; i < count; ++i) {
                T const ox =
                    static_cast<T>(left + i) * inverseCellSize.x * scale + octaves.offsets[k].x;
                int const ix = FloorToInt(ox);
                T const fx = ox - static_cast<T>(ix);
                T const gx = ox - static_cast<T>(ix + 1);
                T const sx = CubicFade(fx);
                T const w00 = (1 - sx) * (1 - sy);
                T const w10 = (1 - sy) * sx;
                T const w01 = (1 - sx) * sy;
                T const w11 = sx * sy;
                int const a = permutation[ix & kLatticeMask];
                int const b = permutation[(ix + 1) & kLatticeMask];
                int const h00 = folded[y0 ^ a];
                int const h10 = folded[y0 ^ b];
                int const h01 = folded[y1 ^ a];
                int const h11 = folded[y1 ^ b];
                for (int c = 0; c < 3; ++c) {
                    T const n = Corner(h00 + c, fx, fy) * w00 + Corner(h10 + c, gx, fy) * w10 +
                                Corner(h01 + c, fx, gy) * w01 + Corner(h11 + c, gx, gy) * w11;
                    planes[c][i] += weight * n;
                }
            }
            scale = scale + scale;
        }
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < count; ++i) {
                planes[c][i] = ClampToAmplitude(planes[c][i], amplitude);
            }
        }
    }

    T Amplitude() const { return amplitude; }
    Vector2<T> const& CellSize() const { return cellSize; }
    Vector2<T> const& InverseCellSize() const { return inverseCellSize; }
    OctaveWeights const& Octaves() const { return octaves; }
    int const* Permutation() const { return permutation; }
    int const* FoldedPermutation() const { return folded; }
    T const* XGradients() const { return xGradients; }
    T const* YGradients() const { return yGradients; }
    T const* Constants() const { return constants; }

private:
    T Corner(int i, T dx, T dy) const {
        return dx * xGradients[i] + constants[i] + dy * yGradients[i];
    }

    OctaveWeights octaves;
    T amplitude;
    // In rendered pixels.
    Vector2<T> cellSize;
    Vector2<T> inverseCellSize;
    int permutation[kLatticeSize];
    int folded[kLatticeSize];
    T xGradients[kGradientCount];
    T yGradients[kGradientCount];
    T constants[kGradientCount];
};
