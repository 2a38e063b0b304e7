#pragma once

#include <emmintrin.h>

#include <cstdint>

// Lane-wise float and int operations for kernels written once for several
// vector widths, templated on one of these structs: Sse2Lanes here (SSE2 is
// always there), Avx2Lanes in SimdLanesAvx2.h. The operations are IEEE single precision
// and give every lane the bits the same scalar operation gives: Min and Max
// return their second operand unless the first wins the comparison, as
// minps and maxps do; comparisons are false for NaN.
struct Sse2Lanes {
    using Float = __m128;
    using Int = __m128i;
    static constexpr int kWidth = 4;

    static Float Set(float v) { return _mm_set1_ps(v); }
    static Float Zero() { return _mm_setzero_ps(); }
    static Float Load(float const* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, Float v) { _mm_storeu_ps(p, v); }
    static Float Add(Float a, Float b) { return _mm_add_ps(a, b); }
    static Float Sub(Float a, Float b) { return _mm_sub_ps(a, b); }
    static Float Mul(Float a, Float b) { return _mm_mul_ps(a, b); }
    static Float Div(Float a, Float b) { return _mm_div_ps(a, b); }
    static Float Min(Float a, Float b) { return _mm_min_ps(a, b); }
    static Float Max(Float a, Float b) { return _mm_max_ps(a, b); }
    static Float And(Float a, Float b) { return _mm_and_ps(a, b); }
    static Float Or(Float a, Float b) { return _mm_or_ps(a, b); }
    // b where mask is clear.
    static Float AndNot(Float mask, Float b) { return _mm_andnot_ps(mask, b); }
    static Float Xor(Float a, Float b) { return _mm_xor_ps(a, b); }
    static Float Equal(Float a, Float b) { return _mm_cmpeq_ps(a, b); }
    static Float Less(Float a, Float b) { return _mm_cmplt_ps(a, b); }
    static Float Greater(Float a, Float b) { return _mm_cmpgt_ps(a, b); }
    static Float GreaterOrEqual(Float a, Float b) { return _mm_cmpge_ps(a, b); }
    static bool Any(Float mask) { return _mm_movemask_ps(mask) != 0; }
    static bool All(Float mask) { return _mm_movemask_ps(mask) == 0xF; }

    static Int SetInt(std::int32_t v) { return _mm_set1_epi32(v); }
    // first, first + 1, ...
    static Int Ramp(std::int32_t first) {
        return _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
    }
    static Int AddInt(Int a, Int b) { return _mm_add_epi32(a, b); }
    static Int XorInt(Int a, Int b) { return _mm_xor_si128(a, b); }
    static Int AndNotInt(Int mask, Int b) { return _mm_andnot_si128(mask, b); }
    template <int bits>
    static Int ShiftRight(Int a) {
        return _mm_srli_epi32(a, bits);
    }
    // The low 32 bits of each lane's product.
    static Int MultiplyLow(Int a, std::uint32_t factor) {
        __m128i const f = _mm_set1_epi32(static_cast<int>(factor));
        __m128i const even = _mm_mul_epu32(a, f);
        __m128i const odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), f);
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    static Float EqualInt(Int a, Int b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
    static Int AsInt(Float v) { return _mm_castps_si128(v); }
    // Conversions as static_cast: truncating, and exact from int.
    static Int Truncate(Float v) { return _mm_cvttps_epi32(v); }
    static Float ToFloat(Int v) { return _mm_cvtepi32_ps(v); }

    // 6.0 * (double)h in double, as static_cast<int> and whether it lies
    // within (-1, 6).
    static void Sixths(Float h, Int& whole, Float& inRange) {
        __m128d const six = _mm_set1_pd(6.0);
        __m128d const low = _mm_mul_pd(six, _mm_cvtps_pd(h));
        __m128d const high = _mm_mul_pd(six, _mm_cvtps_pd(_mm_movehl_ps(h, h)));
        auto within = [](__m128d x) {
            return _mm_castpd_ps(
                _mm_and_pd(_mm_cmpgt_pd(x, _mm_set1_pd(-1.0)), _mm_cmplt_pd(x, _mm_set1_pd(6.0))));
        };
        inRange = _mm_shuffle_ps(within(low), within(high), _MM_SHUFFLE(2, 0, 2, 0));
        whole = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    }
};

// mask ? yes : no, lane by lane.
template <class L>
inline typename L::Float Select(typename L::Float mask, typename L::Float yes,
                                typename L::Float no) {
    return L::Or(L::And(mask, yes), L::AndNot(mask, no));
}

// -v, lane by lane, as the scalar minus does it: the sign bit flipped, also
// for zeros and NaN.
template <class L>
inline typename L::Float Negate(typename L::Float v) {
    return L::Xor(v, L::Set(-0.0f));
}

// 0 below lo, 1 above lo + 0.5 and the smoothstep between, lane by lane, as
// the scalar (u * u) * (u * -2 + 3) with u = (v - lo) / 0.5: doubling is that
// division exactly, and the product's factors are the same either way round.
template <class L>
inline typename L::Float SmoothStepOverHalf(float lo, typename L::Float v) {
    auto const from = L::Set(lo);
    auto const t = L::Mul(L::Sub(v, from), L::Set(2.0f));
    auto const step = L::Mul(L::Add(L::Mul(t, L::Set(-2.0f)), L::Set(3.0f)), L::Mul(t, t));
    auto const above = L::Greater(v, L::Set(lo + 0.5f));
    return L::AndNot(L::Less(v, from), Select<L>(above, L::Set(1.0f), step));
}
