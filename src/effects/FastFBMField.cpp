#include "effects/FastFBMField.h"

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
    for (int i = 0; i < count; ++i) out[i] = 0;
    // Doubling is exact, so the scale of octave k is the k-fold doubling of Sample.
    T scale = 1;
    for (int k = 0; k < octaves.count; ++k, scale = scale + scale) {
        Vector2<T> const offset = octaves.offsets[k];
        T const weight = octaves.weights[k];
        int lastX = 0, lastY = 0;
        Cell cell{};
        bool cached = false;
        for (int i = 0; i < count; ++i) {
            T const x = xs[i] * inverseCellSize.x * scale + offset.x;
            T const y = ys[i] * inverseCellSize.y * scale + offset.y;
            int const ix = FloorToInt(x);
            int const iy = FloorToInt(y);
            if (!cached || ix != lastX || iy != lastY) {
                cell = HashCell(ix, iy);
                lastX = ix;
                lastY = iy;
                cached = true;
            }
            T const v = Blend(cell, x - static_cast<T>(ix), y - static_cast<T>(iy));
            out[i] += v * scaledAmplitude * weight;
        }
    }
    for (int i = 0; i < count; ++i) out[i] = ClampToAmplitude(out[i], amplitude);
}

template class FastFBMField<float>;
