#include "effects/ColorGrainField.h"

#include <cmath>
#include <utility>

#include "imaging/PseudoRandomSequence.h"

namespace {

float RandomAngle(PseudoRandomSequence& random) {
    double const r = static_cast<float>(random.Random_Double(1.0));
    return static_cast<float>(r * 6.283185308);
}

}  // namespace

template <class T>
ColorGrainField<T>::ColorGrainField(Vector2<T> cell, T amplitude, int seed, T persistence,
                                    T downscale, int requestedOctaves)
    : octaves(persistence, requestedOctaves),
      amplitude(amplitude),
      cellSize{cell.x / downscale, cell.y / downscale},
      inverseCellSize{1 / cellSize.x, 1 / cellSize.y} {
    ShuffleLattice(seed, permutation, folded, kLatticeSize, kTableSize);
    // The tables draw the same sequence again from its start.
    PseudoRandomSequence random(seed);
    for (int k = 0; k < kGradientCount / 2; ++k) {
        float const t1 = RandomAngle(random);
        xGradients[2 * k] = std::cos(t1) * amplitude;
        xGradients[2 * k + 1] = std::sin(t1) * amplitude;
        float const t2 = RandomAngle(random);
        yGradients[2 * k] = std::cos(t2) * amplitude;
        yGradients[2 * k + 1] = std::sin(t2) * amplitude;
        float const t3 = RandomAngle(random);
        constants[2 * k] = std::cos(t3) * 0.5f * amplitude;
        constants[2 * k + 1] = std::sin(t3) * 0.5f * amplitude;
    }
    // One less than the table length: the last entry is only ever swapped away.
    int const range = kGradientCount - 1;
    for (int j = 0; j < kGradientCount; ++j) {
        std::swap(xGradients[j], xGradients[random.Random(range)]);
        std::swap(yGradients[j], yGradients[random.Random(range)]);
        std::swap(constants[j], constants[random.Random(range)]);
    }
}

template class ColorGrainField<float>;
