#include <immintrin.h>

#include "effects/FBMFieldOctavePass.h"

namespace {

// The left and right columns of eight pixels whose columns, counted from the
// first pixel's, are rel + base.
struct Fetch {
    int base;
    __m256i rel;
    int span;

    void operator()(float const* table, __m256& left, __m256& right) const {
        float const* const p = table + base;
        if (span < 8) {
            left = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p), rel);
            right = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + 1), rel);
        } else if (span < 16) {
            __m256 const upper = _mm256_castsi256_ps(_mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
            left = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(p), rel),
                                    _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + 8), rel), upper);
            right = _mm256_blendv_ps(_mm256_permutevar8x32_ps(_mm256_loadu_ps(p + 1), rel),
                                     _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + 9), rel), upper);
        } else {
            left = _mm256_i32gather_ps(p, rel, 4);
            right = _mm256_i32gather_ps(p + 1, rel, 4);
        }
    }
};

// (a + d b) + c.
__m256 Corner(__m256 a, __m256 b, __m256 c, __m256 d) {
    return _mm256_add_ps(_mm256_add_ps(a, _mm256_mul_ps(d, b)), c);
}

}  // namespace

void AddOctaveAvx2(OctavePass const& pass, float const* xs, int count, float* sum) {
    OctaveColumns const& c = pass.columns;
    __m256 const offset = _mm256_set1_ps(pass.offset);
    __m256 const weight = _mm256_set1_ps(pass.weight);
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 const sy = _mm256_set1_ps(pass.fadeY);
    __m256 const oneMinusSy = _mm256_sub_ps(one, sy);
    __m256i const first = _mm256_set1_epi32(c.first);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 const v = _mm256_add_ps(_mm256_loadu_ps(xs + i), offset);
        __m256i lattice = _mm256_cvttps_epi32(v);
        lattice = _mm256_add_epi32(
            lattice, _mm256_castps_si256(_mm256_cmp_ps(v, _mm256_cvtepi32_ps(lattice), _CMP_LT_OQ)));
        __m256 const f = _mm256_sub_ps(v, _mm256_cvtepi32_ps(lattice));
        __m256 const fu =
            _mm256_sub_ps(v, _mm256_cvtepi32_ps(_mm256_add_epi32(lattice, _mm256_set1_epi32(1))));
        __m256 sx;
        if (pass.quintic) {
            __m256 const poly = _mm256_add_ps(
                _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(6.0f), f), f),
                              _mm256_mul_ps(_mm256_set1_ps(-15.0f), f)),
                _mm256_set1_ps(10.0f));
            sx = _mm256_mul_ps(poly, _mm256_mul_ps(_mm256_mul_ps(f, f), f));
        } else {
            sx = _mm256_mul_ps(_mm256_mul_ps(f, f),
                               _mm256_sub_ps(_mm256_set1_ps(3.0f),
                                             _mm256_mul_ps(_mm256_set1_ps(2.0f), f)));
        }

        __m256i const columns = _mm256_sub_epi32(lattice, first);
        int const base = _mm256_cvtsi256_si32(columns);
        Fetch const fetch{base, _mm256_sub_epi32(columns, _mm256_set1_epi32(base)),
                          _mm256_extract_epi32(columns, 7) - base};
        __m256 la, ra, lb, rb, lc, rc;
        fetch(c.a0, la, ra);
        fetch(c.b0, lb, rb);
        fetch(c.c0, lc, rc);
        __m256 const c00 = Corner(la, lb, lc, f);
        __m256 const c10 = Corner(ra, rb, rc, fu);
        fetch(c.a1, la, ra);
        fetch(c.b1, lb, rb);
        fetch(c.c1, lc, rc);
        __m256 const c01 = Corner(la, lb, lc, f);
        __m256 const c11 = Corner(ra, rb, rc, fu);

        __m256 const oneMinusSx = _mm256_sub_ps(one, sx);
        __m256 u = _mm256_mul_ps(c00, _mm256_mul_ps(oneMinusSx, oneMinusSy));
        u = _mm256_add_ps(u, _mm256_mul_ps(c10, _mm256_mul_ps(sx, oneMinusSy)));
        u = _mm256_add_ps(u, _mm256_mul_ps(c01, _mm256_mul_ps(oneMinusSx, sy)));
        u = _mm256_add_ps(u, _mm256_mul_ps(c11, _mm256_mul_ps(sx, sy)));
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), _mm256_mul_ps(weight, u)));
    }
    AddOctave(pass, xs + i, count - i, sum + i);
}
