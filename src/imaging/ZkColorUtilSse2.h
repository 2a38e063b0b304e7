#pragma once

#include <emmintrin.h>

#include <bit>
#include <cstdint>

// The inline hue conversions of ZkColorUtil for four float pixels at once, one
// per lane, branch-free: every lane holds exactly the bits the scalar form
// gives that pixel, so the film grain may take either.
namespace ZkColorUtil {

namespace sse2 {

inline __m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// The scalar forms compare with 1e-7 in double. No float lies between these
// two and 1e-7, so x > kNotAbove and x < kAbove are the same tests on a float.
constexpr float kNearest = static_cast<float>(1e-7);
constexpr float kNotAbove =
    static_cast<double>(kNearest) > 1e-7
        ? std::bit_cast<float>(std::bit_cast<std::uint32_t>(kNearest) - 1u)
        : kNearest;
constexpr float kAbove = std::bit_cast<float>(std::bit_cast<std::uint32_t>(kNotAbove) + 1u);
static_assert(static_cast<double>(kNotAbove) <= 1e-7 && static_cast<double>(kAbove) > 1e-7);

}  // namespace sse2

// RGBtoHSB: max and min pick as std::max and std::min over {r, g, b} do, also
// for NaN and signed zeros (maxps and minps return their second operand
// unless the first wins its comparison).
inline void RGBtoHSB(__m128 r, __m128 g, __m128 b, __m128& h, __m128& s, __m128& v) {
    using sse2::Select;
    __m128 const max = _mm_max_ps(b, _mm_max_ps(g, r));
    __m128 const min = _mm_min_ps(b, _mm_min_ps(g, r));
    __m128 const delta = _mm_sub_ps(max, min);
    v = max;
    s = _mm_and_ps(_mm_cmpgt_ps(max, _mm_set1_ps(sse2::kNotAbove)), _mm_div_ps(delta, max));
    __m128 const redIsMax = _mm_cmpeq_ps(r, max);
    __m128 const greenIsMax = _mm_cmpeq_ps(g, max);
    __m128 const spread = _mm_div_ps(
        Select(redIsMax, _mm_sub_ps(g, b), Select(greenIsMax, _mm_sub_ps(b, r), _mm_sub_ps(r, g))),
        delta);
    // The red sector adds nothing, not even 0, which would turn -0 into +0.
    __m128 hue = Select(
        redIsMax, spread,
        _mm_add_ps(spread, Select(greenIsMax, _mm_set1_ps(2.0f), _mm_set1_ps(4.0f))));
    hue = _mm_div_ps(hue, _mm_set1_ps(6.0f));
    hue = Select(_mm_cmplt_ps(hue, _mm_setzero_ps()), _mm_add_ps(hue, _mm_set1_ps(1.0f)), hue);
    h = _mm_andnot_ps(_mm_cmplt_ps(delta, _mm_set1_ps(sse2::kAbove)), hue);
}

// HSBtoRGB: the sector is taken from the hue times 6 in double, as the scalar
// form takes it; lanes it leaves unwritten keep r, g and b as they were.
inline void HSBtoRGB(__m128 h, __m128 s, __m128 v, __m128& r, __m128& g, __m128& b) {
    using sse2::Select;
    __m128 const one = _mm_set1_ps(1.0f);
    __m128 const isOne = _mm_cmpeq_ps(h, one);
    __m128d const six = _mm_set1_pd(6.0);
    __m128d const sixLow = _mm_mul_pd(six, _mm_cvtps_pd(h));
    __m128d const sixHigh = _mm_mul_pd(six, _mm_cvtps_pd(_mm_movehl_ps(h, h)));
    auto inRange = [](__m128d x) {
        return _mm_and_pd(_mm_cmpgt_pd(x, _mm_set1_pd(-1.0)), _mm_cmplt_pd(x, _mm_set1_pd(6.0)));
    };
    __m128 const valid =
        _mm_or_ps(isOne, _mm_shuffle_ps(_mm_castpd_ps(inRange(sixLow)),
                                        _mm_castpd_ps(inRange(sixHigh)), _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i const sector = _mm_andnot_si128(
        _mm_castps_si128(isOne),
        _mm_unpacklo_epi64(_mm_cvttpd_epi32(sixLow), _mm_cvttpd_epi32(sixHigh)));
    __m128 const f =
        _mm_andnot_ps(isOne, _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(6.0f), h), _mm_cvtepi32_ps(sector)));
    __m128 const p = _mm_mul_ps(_mm_sub_ps(one, s), v);
    __m128 const q = _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(f, s)), v);
    __m128 const t = _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(s, _mm_sub_ps(one, f))), v);
    auto is = [&](int k) { return _mm_castsi128_ps(_mm_cmpeq_epi32(sector, _mm_set1_epi32(k))); };
    __m128 const s0 = is(0), s1 = is(1), s2 = is(2), s3 = is(3), s4 = is(4), s5 = is(5);
    // Sectors 0..5 give (v t p) (q v p) (p v t) (p q v) (t p v) (v p q).
    auto pick = [](__m128 m1, __m128 x1, __m128 m2, __m128 x2, __m128 m3, __m128 x3, __m128 m4,
                   __m128 x4) {
        return _mm_or_ps(_mm_or_ps(_mm_and_ps(m1, x1), _mm_and_ps(m2, x2)),
                         _mm_or_ps(_mm_and_ps(m3, x3), _mm_and_ps(m4, x4)));
    };
    __m128 const red = pick(_mm_or_ps(s0, s5), v, s1, q, _mm_or_ps(s2, s3), p, s4, t);
    __m128 const green = pick(s0, t, _mm_or_ps(s1, s2), v, s3, q, _mm_or_ps(s4, s5), p);
    __m128 const blue = pick(_mm_or_ps(s0, s1), p, s2, t, _mm_or_ps(s3, s4), v, s5, q);
    r = Select(valid, red, r);
    g = Select(valid, green, g);
    b = Select(valid, blue, b);
}

}  // namespace ZkColorUtil
