/*
 * Computes rows of lattice noise that depend only on the seed and settings. Construction shuffles
 * the lattice, fills and shuffles a value table and fixes the cell size in render pixels.
 * SampleRow then splits a row into runs of pixels lying in the same cell, hashes the cell's
 * corners once per run, and SampleRun blends them for each pixel. Sampling changes no member.
 */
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
    // The values are evenly spaced from -1.2 times the amplitude upwards; what goes beyond the
    // amplitude after blending is cut by ClampToAmplitude.
    double const span = static_cast<double>(amplitude + amplitude);
    for (int i = 0; i < kValueCount; ++i) {
        values[i] = (-amplitude + static_cast<T>(i / 257.0 * span)) * T(1.2);
    }
    for (int i = 0; i < kValueCount; ++i) std::swap(values[i], values[random.Random(kValueCount)]);

    if (tiling) {
        // A tile must hold a whole number of cells, at least one, so the cell is stretched to fit:
        // period 100 with cell 30 gives 3 cells of 33.33. This must come before the division by
        // downscale, as period and cell are still in the same units.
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
    // The vertical position is the same for the whole row, so it is worked out once.
    Axis const row = LatticeAxis(static_cast<T>(y) * inverseCellSize.y, cellsPerPeriod.y);
    T const inverse = inverseCellSize.x;
    auto columnOf = [&](int i) { return FloorToInt(static_cast<T>(x0 + i) * inverse); };
    for (int start = 0; start < count;) {
        Axis const column = LatticeAxis(static_cast<T>(x0 + start) * inverse, cellsPerPeriod.x);
        int const lower = columnOf(start);
        // The run of pixels in this cell, from where its edge should fall.
        T const edge = static_cast<T>(lower + 1) * cellSize.x - static_cast<T>(x0);
        // The edge is only a first guess, which the two loops correct with columnOf. With cells of
        // 2.5 from x0 = 0 the edge truncates to 2; pixel 2 lies at 0.8, still in cell 0, so the
        // run grows to 3 and stops there, as pixel 3 lies at 1.2. A run has at least one pixel, so
        // the outer loop advances even when cells are smaller than a pixel.
        int end = edge >= static_cast<T>(count)      ? count
                  : edge > static_cast<T>(start + 1) ? static_cast<int>(edge)
                                                     : start + 1;
        while (end > start + 1 && columnOf(end - 1) != lower) --end;
        while (end < count && columnOf(end) == lower) ++end;

        Cell const cell = HashCell(column, row);
        RunCorners const corners{
            PartsOf(values, cell.h00, row.fraction), PartsOf(values, cell.h10, row.fraction),
            PartsOf(values, cell.h01, row.fromUpper), PartsOf(values, cell.h11, row.fromUpper)};
        SampleRun(corners, row.fade, x0 + start, lower, end - start, out + start);
        start = end;
    }
}

namespace {

// The row loop of SampleRun on locals, which the stores cannot alias, for one fade.
template <class T, class Fade>
void BlendRun(typename NoiseField<T>::RunCorners const c, T const sy, T const inverse,
              T const amplitude, int const x, int const lower, int const count, T* out, Fade fade) {
    T const left = static_cast<T>(lower), right = static_cast<T>(lower + 1);
    for (int i = 0; i < count; ++i) {
        T const v = static_cast<T>(x + i) * inverse;
        // f is the offset from the left corners and fu, which is f - 1, that from the right ones.
        T const f = v - left, fu = v - right;
        T const sx = fade(f);
        // The four weights add up to 1: sx 0.25 and sy 0.5 give 0.375, 0.125, 0.375 and 0.125.
        T const blended = (c.c00.a + f * c.c00.b + c.c00.c) * ((1 - sx) * (1 - sy)) +
                          (c.c10.a + fu * c.c10.b + c.c10.c) * (sx * (1 - sy)) +
                          (c.c01.a + f * c.c01.b + c.c01.c) * ((1 - sx) * sy) +
                          (c.c11.a + fu * c.c11.b + c.c11.c) * (sx * sy);
        out[i] = ClampToAmplitude(blended, amplitude);
    }
}

}  // namespace

template <class T>
void NoiseField<T>::SampleRun(RunCorners const& c, T sy, int x, int lower, int count,
                              T* out) const {
    // Choosing the fade here keeps the test out of the pixel loop.
    if (quintic) {
        BlendRun<T>(c, sy, inverseCellSize.x, amplitude, x, lower, count, out,
                    [](T f) { return QuinticFade(f); });
    } else {
        BlendRun<T>(c, sy, inverseCellSize.x, amplitude, x, lower, count, out,
                    [](T f) { return CubicFade(f); });
    }
}

template class NoiseField<float>;
