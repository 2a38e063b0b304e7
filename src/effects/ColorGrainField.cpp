#include "effects/ColorGrainField.h"

#include <cmath>
#include <type_traits>
#include <utility>

#include "effects/ColorGrainRowKernel.h"
#include "imaging/CpuFeatures.h"
#include "imaging/PseudoRandomSequence.h"

namespace {

float RandomAngle(PseudoRandomSequence& random) {
    double const r = static_cast<float>(random.Random_Double(1.0));
    return static_cast<float>(r * 6.283185308);
}

// The gradient values of one table entry.
struct Gradient {
    float x;
    float y;
    float constant;
};

}  // namespace

template <class T>
ColorGrainField<T>::ColorGrainField(Vector2<T> cell, T amplitude, int seed, T persistence,
                                    T downscale, int requestedOctaves)
    : octaves(persistence, requestedOctaves),
      amplitude(amplitude),
      cellSize{cell.x / downscale, cell.y / downscale},
      inverseCellSize{1 / cellSize.x, 1 / cellSize.y} {
    static_assert(std::is_same_v<T, float>, "the row sampler works on floats");
    ShuffleLattice(seed, permutation, folded, kLatticeSize, kTableSize);
    // The tables draw the same sequence again from its start.
    PseudoRandomSequence random(seed);
    Gradient gradients[kGradientCount];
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
    for (int h = 0; h < kTableSize; ++h) {
        GradientRecord& r = records[h];
        for (int c = 0; c < 3; ++c) {
            r.x[c] = gradients[h + c].x;
            r.y[c] = gradients[h + c].y;
            r.constant[c] = gradients[h + c].constant;
        }
        r.x[3] = r.y[3] = r.constant[3] = 0;
    }
    for (int i = 0; i < kLatticeSize; ++i) {
        recordOffsets[i] = static_cast<std::uint16_t>(folded[i] * sizeof(GradientRecord));
    }
}

template <class T>
typename ColorGrainField<T>::Columns ColorGrainField<T>::ColumnsOf(int left, int count) const {
    Columns c;
    c.left = left;
    c.count = count;
    c.octaves = octaves.count;
    c.columns.resize(static_cast<std::size_t>(count) * octaves.count);
    c.lines.resize(c.columns.size());
    T const inverse = inverseCellSize.x;
    T scale = 1;
    for (int k = 0; k < octaves.count; ++k) {
        T const offset = octaves.offsets[k].x;
        for (int i = 0; i < count; ++i) {
            T const ox = static_cast<T>(left + i) * inverse * scale + offset;
            int const ix = FloorToInt(ox);
            T const fx = ox - static_cast<T>(ix);
            T const sx = CubicFade(fx);
            std::size_t const at = static_cast<std::size_t>(i) * octaves.count + k;
            c.columns[at] = {fx, ox - static_cast<T>(ix + 1), 1 - sx, sx};
            c.lines[at] = {static_cast<std::uint16_t>(permutation[ix & kLatticeMask]),
                           static_cast<std::uint16_t>(permutation[(ix + 1) & kLatticeMask])};
        }
        scale = scale + scale;
    }
    return c;
}

template <class T>
void ColorGrainField<T>::SampleRow(Columns const& columns, int y, T* hue, T* saturation,
                                   T* brightness, bool avx2) const {
    ColorGrainRowJob job;
    job.octaveCount = octaves.count;
    T const rowY = static_cast<T>(y) * inverseCellSize.y;
    T scale = 1;
    for (int k = 0; k < octaves.count; ++k) {
        T const oy = rowY * scale + octaves.offsets[k].y;
        int const iy = FloorToInt(oy);
        T const fy = oy - static_cast<T>(iy);
        T const sy = CubicFade(fy);
        job.octaves[k] = {fy,  oy - static_cast<T>(iy + 1), 1 - sy, sy, octaves.weights[k],
                          iy & kLatticeMask, (iy + 1) & kLatticeMask};
        scale = scale + scale;
    }
    job.amplitude = amplitude;
    job.records = reinterpret_cast<char const*>(records);
    job.recordOffsets = recordOffsets;
    job.columns = &columns.ColumnsAt(0)->fx;
    job.lines = &columns.LinesAt(0)->left;
    job.count = columns.Count();
    job.hue = hue;
    job.saturation = saturation;
    job.brightness = brightness;
    if (avx2) {
        SampleColorGrainRowAvx2(job);
    } else {
        SampleColorGrainRowSse2(job);
    }
}

template <class T>
void ColorGrainField<T>::SampleRow(Columns const& columns, int y, T* hue, T* saturation,
                                   T* brightness) const {
    SampleRow(columns, y, hue, saturation, brightness, ProcessorHasAvx2());
}

template class ColorGrainField<float>;
