/*
 * Sums one row of three-channel gradient noise from a prepared job with SSE2 vectors. It spreads
 * the row's values per octave over vectors once, then hands StoreColorGrainRow a function for one
 * pixel, which that helper calls along the row to fill the planes. No lattice position is worked
 * out here, so the job's columns, lines, tables and octave count must belong together.
 */
#include "effects/ColorGrainRowKernel.h"

namespace {

// dx * x + constant + dy * y for the three channels at once.
inline __m128 Corner(char const* record, __m128 dx, __m128 dy) {
    // The aligned loads need the record table on a 16-byte boundary and byte offsets that are
    // multiples of 16.
    float const* const r = reinterpret_cast<float const*>(record);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, _mm_load_ps(r)), _mm_load_ps(r + 8)),
                      _mm_mul_ps(dy, _mm_load_ps(r + 4)));
}

template <int lane>
inline __m128 Broadcast(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(lane, lane, lane, lane));
}

}  // namespace

// One pixel at a time, its three channels in the lanes of a vector: the
// gradient records load whole, with no gathering.
void SampleColorGrainRowSse2(ColorGrainRowJob const& job) {
    struct Row {
        __m128 fy, gy, fade, weight;
        int y0, y1;
    };
    Row rows[OctaveWeights::kMaxOctaves];
    int const n = job.octaveCount;
    for (int k = 0; k < n; ++k) {
        ColorGrainRowJob::Octave const& o = job.octaves[k];
        rows[k] = {_mm_set1_ps(o.fy),
                   _mm_set1_ps(o.gy),
                   _mm_setr_ps(o.fadeTop, o.fadeTop, o.fadeBottom, o.fadeBottom),
                   _mm_set1_ps(o.weight),
                   o.y0,
                   o.y1};
    }
    char const* const table = job.records;
    std::uint16_t const* const offsets = job.recordOffsets;
    StoreColorGrainRow(job, [&](int i) {
        // A pixel owns 4 * n floats and 2 * n line entries. With n = 3, pixel 2 starts at float 24
        // and entry 12.
        float const* const column = job.columns + 4 * n * i;
        std::uint16_t const* const lines = job.lines + 2 * n * i;
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < n; ++k) {
            Row const& r = rows[k];
            __m128 const c = _mm_load_ps(column + 4 * k);
            __m128 const fx = Broadcast<0>(c);
            __m128 const gx = Broadcast<1>(c);
            // (w00, w10, w01, w11)
            __m128 const w = _mm_mul_ps(_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 2, 3, 2)), r.fade);
            int const a = lines[2 * k];
            int const b = lines[2 * k + 1];
            // The corners are added upper left, upper right, lower left, lower right; regrouping
            // the sums could change their last bits.
            __m128 noise =
                _mm_mul_ps(Corner(table + offsets[r.y0 ^ a], fx, r.fy), Broadcast<0>(w));
            noise = _mm_add_ps(
                noise, _mm_mul_ps(Corner(table + offsets[r.y0 ^ b], gx, r.fy), Broadcast<1>(w)));
            noise = _mm_add_ps(
                noise, _mm_mul_ps(Corner(table + offsets[r.y1 ^ a], fx, r.gy), Broadcast<2>(w)));
            noise = _mm_add_ps(
                noise, _mm_mul_ps(Corner(table + offsets[r.y1 ^ b], gx, r.gy), Broadcast<3>(w)));
            sum = _mm_add_ps(sum, _mm_mul_ps(r.weight, noise));
        }
        return ClampToAmplitude(sum, job.amplitude);
    });
}
