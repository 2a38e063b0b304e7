#include "effects/FastFBMField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/PseudoRandomSequence.h"

template <class T>
FastFBMField<T>::FastFBMField(Vector2<T> cell, T amplitude, int seed, T persistence, T downscale,
                              int requestedOctaves)
    : octaves(persistence, requestedOctaves),
      amplitude(amplitude),
      scaledAmplitude(T(0.75) * amplitude),
      cellSize{cell.x / downscale, cell.y / downscale},
      inverseCellSize{1 / cellSize.x, 1 / cellSize.y} {
    ShuffleLattice(seed, permutation, folded, kLatticeSize, kTableSize);
    // The gradients draw the same sequence again from its start.
    PseudoRandomSequence random(seed);
    for (int k = 0; k <= 128; ++k) {
        double const theta = random.Random_Double(1.0) * 6.283185308;
        gradients[2 * k] = static_cast<T>(std::cos(theta) * 0.6);
        gradients[2 * k + 1] = static_cast<T>(std::sin(theta) * 0.6);
    }
    for (int j = 0; j < kGradientCount; ++j) {
        std::swap(gradients[j], gradients[random.Random(kGradientCount)]);
    }
}

template <class T>
void FastFBMField<T>::SampleMany(T const* xs, T const* ys, int count, T* out) const {
    for (int start = 0; start < count; start += kChunk) {
        SampleChunk(xs + start, ys + start, std::min(kChunk, count - start), out + start);
    }
}

// Three passes per octave: positions, fractions and fades over whole arrays;
// the table lookups, once per lattice cell the positions enter; the corner
// blend over whole arrays again. Every pass runs over all kChunk entries (the
// tail repeats the last position), so the arithmetic vectorises; each value
// is computed exactly as Sample computes it.
template <class T>
void FastFBMField<T>::SampleChunk(T const* xs, T const* ys, int count, T* out) const {
    T px[kChunk], py[kChunk], sum[kChunk];
    for (int i = 0; i < kChunk; ++i) {
        int const from = std::min(i, count - 1);
        px[i] = xs[from] * inverseCellSize.x;
        py[i] = ys[from] * inverseCellSize.y;
        sum[i] = 0;
    }
    int cx[kChunk], cy[kChunk];
    T fx[kChunk], fy[kChunk];
    // Per corner: the signs of the x and y offsets and the gradient offset.
    T corner[4][3][kChunk];
    T scale = 1;
    for (int k = 0; k < octaves.count; ++k, scale = scale + scale) {
        Vector2<T> const offset = octaves.offsets[k];
        T const weight = octaves.weights[k];
        for (int i = 0; i < kChunk; ++i) {
            T const x = px[i] * scale + offset.x;
            T const y = py[i] * scale + offset.y;
            cx[i] = FloorToInt(x);
            cy[i] = FloorToInt(y);
            fx[i] = x - static_cast<T>(cx[i]);
            fy[i] = y - static_cast<T>(cy[i]);
        }
        T cached[4][3] = {};
        for (int i = 0; i < kChunk; ++i) {
            if (i == 0 || cx[i] != cx[i - 1] || cy[i] != cy[i - 1]) {
                Cell const cell = HashCell(cx[i], cy[i]);
                int const hashes[4] = {cell.h00, cell.h10, cell.h01, cell.h11};
                for (int c = 0; c < 4; ++c) {
                    cached[c][0] = hashes[c] >= 128 ? T(-1) : T(1);
                    cached[c][1] = (hashes[c] & 1) != 0 ? T(-1) : T(1);
                    cached[c][2] = gradients[hashes[c]];
                }
            }
            for (int c = 0; c < 4; ++c) {
                for (int j = 0; j < 3; ++j) corner[c][j][i] = cached[c][j];
            }
        }
        for (int i = 0; i < kChunk; ++i) {
            T const dx0 = fx[i], dx1 = fx[i] - 1;
            T const dy0 = fy[i], dy1 = fy[i] - 1;
            T const e00 = dx0 * corner[0][0][i] + dy0 * corner[0][1][i] + corner[0][2][i];
            T const e10 = dx1 * corner[1][0][i] + dy0 * corner[1][1][i] + corner[1][2][i];
            T const e01 = dx0 * corner[2][0][i] + dy1 * corner[2][1][i] + corner[2][2][i];
            T const e11 = dx1 * corner[3][0][i] + dy1 * corner[3][1][i] + corner[3][2][i];
            T const sx = CubicFade(dx0);
            T const sy = CubicFade(dy0);
            T const a0 = e00 - (e00 - e10) * sx;
            T const a1 = e01 - (e01 - e11) * sx;
            T const v = a0 - sy * (a0 - a1);
            sum[i] += v * scaledAmplitude * weight;
        }
    }
    for (int i = 0; i < count; ++i) out[i] = ClampToAmplitude(sum[i], amplitude);
}

template class FastFBMField<float>;
