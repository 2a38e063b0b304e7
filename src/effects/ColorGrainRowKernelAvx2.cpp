#include <immintrin.h>

#include "effects/ColorGrainRowKernel.h"

namespace {

// The records of two corners side by side: the first in the low half.
inline __m256 Pair(char const* first, char const* second, int offset) {
    return _mm256_insertf128_ps(
        _mm256_castps128_ps256(_mm_load_ps(reinterpret_cast<float const*>(first) + offset)),
        _mm_load_ps(reinterpret_cast<float const*>(second) + offset), 1);
}

// dx * x + constant + dy * y of two corners at once, three channels each.
inline __m256 Corners(char const* first, char const* second, __m256 dx, __m256 dy) {
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dx, Pair(first, second, 0)),
                                       Pair(first, second, 8)),
                         _mm256_mul_ps(dy, Pair(first, second, 4)));
}

}  // namespace

// As the SSE2 kernel, with the corners of a lattice line in the two halves of
// a vector: the left one weighted by 1 - sx and at fx, the right one by sx and
// at gx. The halves are then added in the scalar order.
void SampleColorGrainRowAvx2(ColorGrainRowJob const& job) {
    struct Row {
        __m256 fy, gy, fadeTop, fadeBottom;
        __m128 weight;
        int y0, y1;
    };
    Row rows[OctaveWeights::kMaxOctaves];
    int const n = job.octaveCount;
    for (int k = 0; k < n; ++k) {
        ColorGrainRowJob::Octave const& o = job.octaves[k];
        rows[k] = {_mm256_set1_ps(o.fy),       _mm256_set1_ps(o.gy), _mm256_set1_ps(o.fadeTop),
                   _mm256_set1_ps(o.fadeBottom), _mm_set1_ps(o.weight), o.y0,
                   o.y1};
    }
    __m256i const positions = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    __m256i const fades = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    char const* const table = job.records;
    std::uint16_t const* const offsets = job.recordOffsets;
    StoreColorGrainRow(job, [&](int i) {
        float const* const column = job.columns + 4 * n * i;
        std::uint16_t const* const lines = job.lines + 2 * n * i;
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < n; ++k) {
            Row const& r = rows[k];
            __m256 const c = _mm256_castps128_ps256(_mm_load_ps(column + 4 * k));
            __m256 const dx = _mm256_permutevar8x32_ps(c, positions);
            __m256 const fade = _mm256_permutevar8x32_ps(c, fades);
            int const a = lines[2 * k];
            int const b = lines[2 * k + 1];
            // (c00 w00 | c10 w10) and (c01 w01 | c11 w11)
            __m256 const top = _mm256_mul_ps(
                Corners(table + offsets[r.y0 ^ a], table + offsets[r.y0 ^ b], dx, r.fy),
                _mm256_mul_ps(fade, r.fadeTop));
            __m256 const bottom = _mm256_mul_ps(
                Corners(table + offsets[r.y1 ^ a], table + offsets[r.y1 ^ b], dx, r.gy),
                _mm256_mul_ps(fade, r.fadeBottom));
            __m128 noise =
                _mm_add_ps(_mm256_castps256_ps128(top), _mm256_extractf128_ps(top, 1));
            noise = _mm_add_ps(noise, _mm256_castps256_ps128(bottom));
            noise = _mm_add_ps(noise, _mm256_extractf128_ps(bottom, 1));
            sum = _mm_add_ps(sum, _mm_mul_ps(r.weight, noise));
        }
        return ClampToAmplitude(sum, job.amplitude);
    });
}
