#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "effects/OctaveWeights.h"

// What the kernels that sum one row of colour grain noise read: the row's
// lattice values per octave, the tile's columns and the field's tables. The
// kernels give the bits of ColorGrainField::Sample; the AVX2 one runs only
// where ProcessorHasAvx2().
struct ColorGrainRowJob {
    struct Octave {
        // The row's lattice fraction, it minus 1, and its fade weights 1 - sy, sy.
        float fy;
        float gy;
        float fadeTop;
        float fadeBottom;
        float weight;
        // The lattice lines above and below the row.
        int y0;
        int y1;
    };

    Octave octaves[OctaveWeights::kMaxOctaves];
    int octaveCount = 0;
    float amplitude = 0.0f;
    // Gradient records of 12 floats (x, y and constant of three channels and
    // a 0), and byte offsets of a lattice hash's record.
    char const* records = nullptr;
    std::uint16_t const* recordOffsets = nullptr;
    // Per pixel and octave: fx, gx, 1 - sx, sx; and the permutation entries of
    // the left and right lattice columns.
    float const* columns = nullptr;
    std::uint16_t const* lines = nullptr;
    int count = 0;
    float* hue = nullptr;
    float* saturation = nullptr;
    float* brightness = nullptr;
};

void SampleColorGrainRowSse2(ColorGrainRowJob const& job);
void SampleColorGrainRowAvx2(ColorGrainRowJob const& job);

// Stores the three lanes of pixel(i) -> __m128 for every pixel of the job into
// its planes, four pixels at a time.
template <class Pixel>
inline void StoreColorGrainRow(ColorGrainRowJob const& job, Pixel pixel) {
    int i = 0;
    for (; i + 4 <= job.count; i += 4) {
        __m128 p0 = pixel(i), p1 = pixel(i + 1), p2 = pixel(i + 2), p3 = pixel(i + 3);
        _MM_TRANSPOSE4_PS(p0, p1, p2, p3);
        _mm_storeu_ps(job.hue + i, p0);
        _mm_storeu_ps(job.saturation + i, p1);
        _mm_storeu_ps(job.brightness + i, p2);
    }
    for (; i < job.count; ++i) {
        alignas(16) float v[4];
        _mm_store_ps(v, pixel(i));
        job.hue[i] = v[0];
        job.saturation[i] = v[1];
        job.brightness[i] = v[2];
    }
}

// ClampToAmplitude on every lane: max and min return their second operand
// for NaN.
inline __m128 ClampToAmplitude(__m128 sum, float amplitude) {
    return _mm_min_ps(_mm_set1_ps(amplitude), _mm_max_ps(_mm_set1_ps(-amplitude), sum));
}
