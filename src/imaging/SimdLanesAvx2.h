/*
 * Lets kernels templated on a lane struct work on eight floats at a time, with the operation names
 * of Sse2Lanes mapped onto 256-bit instructions, so that a kernel changes width by its template
 * argument alone. Comparisons return lanes of all ones or all zeros, which And, AndNot and Or
 * combine and Any and All reduce to a bool. The helpers of the included header, such as Select,
 * take this struct as their L unchanged.
 */
#pragma once

// Avx2Lanes: include only from sources built for AVX2 (names ending in
// Avx2.cpp), whose code runs only where ProcessorHasAvx2().

#include <immintrin.h>

#include <cstdint>

#include "imaging/SimdLanes.h"

struct Avx2Lanes {
    using Float = __m256;
    using Int = __m256i;
    static constexpr int kWidth = 8;

    static Float Set(float v) { return _mm256_set1_ps(v); }
    static Float Zero() { return _mm256_setzero_ps(); }
    static Float Load(float const* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, Float v) { _mm256_storeu_ps(p, v); }
    static Float Add(Float a, Float b) { return _mm256_add_ps(a, b); }
    static Float Sub(Float a, Float b) { return _mm256_sub_ps(a, b); }
    static Float Mul(Float a, Float b) { return _mm256_mul_ps(a, b); }
    static Float Div(Float a, Float b) { return _mm256_div_ps(a, b); }
    static Float Min(Float a, Float b) { return _mm256_min_ps(a, b); }
    static Float Max(Float a, Float b) { return _mm256_max_ps(a, b); }
    static Float And(Float a, Float b) { return _mm256_and_ps(a, b); }
    static Float Or(Float a, Float b) { return _mm256_or_ps(a, b); }
    static Float AndNot(Float mask, Float b) { return _mm256_andnot_ps(mask, b); }
    static Float Xor(Float a, Float b) { return _mm256_xor_ps(a, b); }
    // The ordered predicates here and below make a lane with NaN on either side false, as the SSE2
    // comparisons do.
    static Float Equal(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static Float Less(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static Float Greater(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static Float GreaterOrEqual(Float a, Float b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static bool Any(Float mask) { return _mm256_movemask_ps(mask) != 0; }
    static bool All(Float mask) { return _mm256_movemask_ps(mask) == 0xFF; }

    static Int SetInt(std::int32_t v) { return _mm256_set1_epi32(v); }
    static Int Ramp(std::int32_t first) {
        return _mm256_add_epi32(_mm256_set1_epi32(first),
                                _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static Int AddInt(Int a, Int b) { return _mm256_add_epi32(a, b); }
    static Int XorInt(Int a, Int b) { return _mm256_xor_si256(a, b); }
    static Int AndNotInt(Int mask, Int b) { return _mm256_andnot_si256(mask, b); }
    template <int bits>
    static Int ShiftRight(Int a) {
        return _mm256_srli_epi32(a, bits);
    }
    // The low 32 bits of a product are the same for signed and unsigned factors, so the cast to
    // int changes nothing.
    static Int MultiplyLow(Int a, std::uint32_t factor) {
        return _mm256_mullo_epi32(a, _mm256_set1_epi32(static_cast<int>(factor)));
    }
    static Float EqualInt(Int a, Int b) { return _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)); }
    static Int AsInt(Float v) { return _mm256_castps_si256(v); }
    static Int Truncate(Float v) { return _mm256_cvttps_epi32(v); }
    static Float ToFloat(Int v) { return _mm256_cvtepi32_ps(v); }

    // Widened to double the product is exact: 0.5 gives 3, in range; 1.0 gives 6, out of range;
    // -0.1 gives about -0.6, which truncates to 0 and is still in range.
    static void Sixths(Float h, Int& whole, Float& inRange) {
        __m256d const six = _mm256_set1_pd(6.0);
        __m256d const low = _mm256_mul_pd(six, _mm256_cvtps_pd(_mm256_castps256_ps128(h)));
        __m256d const high = _mm256_mul_pd(six, _mm256_cvtps_pd(_mm256_extractf128_ps(h, 1)));
        // The low halves of the four 64-bit masks, in order.
        auto within = [](__m256d x) {
            __m256d const in = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(-1.0), _CMP_GT_OQ),
                                             _mm256_cmp_pd(x, _mm256_set1_pd(6.0), _CMP_LT_OQ));
            // Either half of a 64-bit mask stands for the whole. The permutation crosses the
            // 128-bit halves, and the cast keeps the lower four lanes, so the second 0, 2, 4, 6 is
            // only filler.
            return _mm256_castps256_ps128(_mm256_permutevar8x32_ps(
                _mm256_castpd_ps(in), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
        };
        // Both calls take the upper half first; swapped, lanes 0 to 3 would get the results of 4
        // to 7.
        inRange = _mm256_set_m128(within(high), within(low));
        whole = _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
    }
};
