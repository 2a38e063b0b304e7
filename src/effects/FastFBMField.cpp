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

template class FastFBMField<float>;
