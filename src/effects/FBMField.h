#pragma once

#include <vector>

#include "effects/FBMFieldOctavePass.h"
#include "effects/NoiseField.h"
#include "effects/OctaveWeights.h"

// Fractal sum of up to five NoiseField octaves, each at twice the frequency
// of the one before (and still tiling with the period). Sample gives the sum;
// SampleUnbounded stays the single octave of the base. Used with T = float only.
template <class T>
class FBMField : public NoiseField<T> {
public:
    FBMField(Vector2<T> cellSize, T amplitude, int seed, T downscale, bool tiling,
             Vector2<int> period, bool quintic, T persistence, int requestedOctaves);

    T Sample(Vector2<T> const& p) const override { return OctaveSum(p); }
    T Sample(Vector2<int> const& p) const override {
        return OctaveSum(Vector2<T>(static_cast<T>(p.x), static_cast<T>(p.y)));
    }
    // out[i] = Sample((xs[i], ys[i])) for i = 0..3.
    virtual void Sample4(T* xs, T* ys, T* out) const {
        for (int i = 0; i < 4; ++i) out[i] = OctaveSum(Vector2<T>(xs[i], ys[i]));
    }
    virtual void Sample4(int* xs, int* ys, T* out) const {
        for (int i = 0; i < 4; ++i)
            out[i] = OctaveSum(Vector2<T>(static_cast<T>(xs[i]), static_cast<T>(ys[i])));
    }

    // Non-virtual, for per-pixel loops; clamped to [-A, A].
    T OctaveSum(Vector2<T> const& p) const {
        T x = p.x * this->InverseCellSize().x;
        T y = p.y * this->InverseCellSize().y;
        Vector2<int> cells = this->CellsPerPeriod();
        T sum = 0;
        for (int k = 0; k < octaves.count; ++k) {
            sum += octaves.weights[k] *
                   this->UnitSample({x + octaves.offsets[k].x, y + octaves.offsets[k].y}, cells);
            x = x + x;
            y = y + y;
            cells = {cells.x + cells.x, cells.y + cells.y};
        }
        return ClampToAmplitude(sum, this->Amplitude());
    }

    // out[i] = OctaveSum((x0 + i, y)) for i = 0..count-1, bit for bit: the
    // octaves a row at a time, each lattice column's hashes looked up once.
    void OctaveSumRow(int x0, int y, int count, T* out) const;

    OctaveWeights const& Octaves() const { return octaves; }

private:
    // The tables of the columns first.. of one octave on the lattice lines
    // y0 and y1 at the offsets fy and fuy, in table.
    OctaveColumns FillColumns(int first, int columns, int cells, int y0, int y1, T fy, T fuy,
                              std::vector<T>& table) const;

    OctaveWeights octaves;
    alignas(16) HashCornerParts cornerParts[kCornerHashes];
};
