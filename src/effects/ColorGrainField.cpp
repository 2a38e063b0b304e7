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
        gradients[2 * k].x = std::cos(t1) * amplitude;
        gradients[2 * k + 1].x = std::sin(t1) * amplitude;
        float const t2 = RandomAngle(random);
        gradients[2 * k].y = std::cos(t2) * amplitude;
        gradients[2 * k + 1].y = std::sin(t2) * amplitude;
        float const t3 = RandomAngle(random);
        gradients[2 * k].constant = std::cos(t3) * 0.5f * amplitude;
        gradients[2 * k + 1].constant = std::sin(t3) * 0.5f * amplitude;
    }
    // One less than the table length: the last entry is only ever swapped away.
    int const range = kGradientCount - 1;
    for (int j = 0; j < kGradientCount; ++j) {
        std::swap(gradients[j].x, gradients[random.Random(range)].x);
        std::swap(gradients[j].y, gradients[random.Random(range)].y);
        std::swap(gradients[j].constant, gradients[random.Random(range)].constant);
    }
}

template class ColorGrainField<float>;
