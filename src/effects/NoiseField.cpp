#include "effects/NoiseField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/PseudoRandomSequence.h"

NewField::NewField(int seed, bool tiling, Vector2<int> period) : tiling(tiling), period(period) {
    ShuffleLattice(seed, permutation, folded, kLatticeSize, kTableSize);
}

template <class T>
NoiseField<T>::NoiseField(Vector2<T> cell, T amplitude, int seed, T downscale, bool tiling,
                          Vector2<int> period, bool quintic)
    : NewField(seed, tiling, period), amplitude(amplitude), quintic(quintic) {
    // The values draw the same sequence again from its start.
    PseudoRandomSequence random(seed);
    double const span = static_cast<double>(amplitude + amplitude);
    for (int i = 0; i < kValueCount; ++i) {
        values[i] = (-amplitude + static_cast<T>(i / 257.0 * span)) * T(1.2);
    }
    for (int i = 0; i < kValueCount; ++i) std::swap(values[i], values[random.Random(kValueCount)]);

    if (tiling) {
        int const kx = std::max(1, static_cast<int>(std::floor(period.x / cell.x + T(0.5))));
        int const ky = std::max(1, static_cast<int>(std::floor(period.y / cell.y + T(0.5))));
        cellsPerPeriod = {kx, ky};
        cell = {static_cast<T>(period.x) / kx, static_cast<T>(period.y) / ky};
    }
    cellSize = {cell.x / downscale, cell.y / downscale};
    inverseCellSize = {1 / cellSize.x, 1 / cellSize.y};
}

template <class T>
void NoiseField<T>::SampleRow(int x0, int y, int count, T* out) const {
    Axis const row = LatticeAxis(static_cast<T>(y) * inverseCellSize.y, cellsPerPeriod.y);
    Cell cell{};
    int cellX = 0;
    for (int i = 0; i < count; ++i) {
        Axis const column =
            LatticeAxis(static_cast<T>(x0 + i) * inverseCellSize.x, cellsPerPeriod.x);
        if (i == 0 || column.lower != cellX) {
            cell = HashCell(column, row);
            cellX = column.lower;
        }
        out[i] = ClampToAmplitude(Blend(cell, column, row), amplitude);
    }
}

template class NoiseField<float>;
