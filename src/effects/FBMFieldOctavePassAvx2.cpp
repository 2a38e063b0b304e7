/*
 * Adds one octave to a run of pixels eight at a time, reading corner values either from column
 * tables or straight from the lattice. Both forms turn positions into columns, offsets and fades,
 * build the four corners of each pixel's cell, and blend and add them in one shared step; the
 * fewer than eight pixels left over go to the scalar AddOctave. Multiplications and additions
 * follow the scalar order, because OctaveSumRow promises the bits of OctaveSum. The processor must
 * have AVX2, which OctaveSumRow checks before choosing these kernels.
 */
#include <immintrin.h>

#include "effects/FBMFieldOctavePass.h"
#include "effects/FieldLatticeLanes.h"
#include "imaging/SimdLanesAvx2.h"

namespace {

// ColumnPosition of eight positions.
struct Position {
    __m256i column;
    // The offsets from the left and right columns: position 2.25 has column 2, fraction 0.25 and
    // fromUpper -0.75.
    __m256 fraction, fromUpper, fade;

    Position(OctavePass const& pass, float const* xs) {
        __m256 const v = _mm256_add_ps(_mm256_loadu_ps(xs), _mm256_set1_ps(pass.offset));
        column = FloorToIntLanes<Avx2Lanes>(v);
        fraction = _mm256_sub_ps(v, _mm256_cvtepi32_ps(column));
        // Subtracts the converted column + 1, as the scalar code does; fraction - 1 could round
        // differently.
        fromUpper =
            _mm256_sub_ps(v, _mm256_cvtepi32_ps(_mm256_add_epi32(column, _mm256_set1_epi32(1))));
        fade = pass.quintic ? QuinticFadeLanes<Avx2Lanes>(fraction)
                            : CubicFadeLanes<Avx2Lanes>(fraction);
    }
};

// (a + d b) + c.
__m256 Corner(__m256 a, __m256 b, __m256 c, __m256 d) {
    // Regrouping these additions could change the last bits of the result.
    return _mm256_add_ps(_mm256_add_ps(a, _mm256_mul_ps(d, b)), c);
}

// sum + weight * BlendCorners(...), stored.
void AddBlend(OctavePass const& pass, Position const& p, __m256 c00, __m256 c10, __m256 c01,
              __m256 c11, float* sum) {
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 const sy = _mm256_set1_ps(pass.fadeY);
    __m256 const oneMinusSy = _mm256_sub_ps(one, sy);
    __m256 const sx = p.fade;
    __m256 const oneMinusSx = _mm256_sub_ps(one, sx);
    // The four weights add up to 1: with sx = 0.25 and sy = 0.5 they are 0.375, 0.125, 0.375 and
    // 0.125.
    __m256 u = _mm256_mul_ps(c00, _mm256_mul_ps(oneMinusSx, oneMinusSy));
    u = _mm256_add_ps(u, _mm256_mul_ps(c10, _mm256_mul_ps(sx, oneMinusSy)));
    u = _mm256_add_ps(u, _mm256_mul_ps(c01, _mm256_mul_ps(oneMinusSx, sy)));
    u = _mm256_add_ps(u, _mm256_mul_ps(c11, _mm256_mul_ps(sx, sy)));
    __m256 const weighted = _mm256_mul_ps(_mm256_set1_ps(pass.weight), u);
    _mm256_storeu_ps(sum, _mm256_add_ps(_mm256_loadu_ps(sum), weighted));
}

// The left and right columns of eight pixels from a table: whole vectors
// permuted while the pixels span few columns, gathered otherwise.
struct Fetch {
    // 32 columns of slack make 4 vectors, so the permuted path serves spans up to 31.
    static constexpr int kPermutedVectors = kOctaveColumnsSlack / 8;

    int base;
    __m256i rel;
    int span;

    Fetch(__m256i column, int first) {
        __m256i const columns = _mm256_sub_epi32(column, _mm256_set1_epi32(first));
        // Positions do not decrease, so lane 0 holds the smallest column and lane 7 the largest;
        // rel therefore runs from 0 to span.
        base = _mm256_cvtsi256_si32(columns);
        rel = _mm256_sub_epi32(columns, _mm256_set1_epi32(base));
        span = _mm256_extract_epi32(columns, 7) - base;
    }

    void operator()(float const* table, __m256& left, __m256& right) const {
        float const* const p = table + base;
        // The last vector loaded ends at most 8 entries past the last left column, even for p + 1,
        // which stays well within the slack.
        if (span < 8 * kPermutedVectors) {
            left = Permuted(p);
            right = Permuted(p + 1);
        } else {
            left = _mm256_i32gather_ps(p, rel, 4);
            right = _mm256_i32gather_ps(p + 1, rel, 4);
        }
    }

    // p[rel] from the whole vectors at p that the span covers.
    __m256 Permuted(float const* p) const {
        // The permutation uses only the low three bits of each index, so lanes with rel above 7
        // hold a wrong value until the loop replaces them. With rel = 17, k = 1 puts in entry 9
        // and k = 2 then puts in entry 17, the right one.
        __m256 out = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p), rel);
        for (int k = 1; k <= span / 8; ++k) {
            __m256 const beyond =
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(rel, _mm256_set1_epi32(8 * k - 1)));
            out = _mm256_blendv_ps(out, _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + 8 * k), rel),
                                   beyond);
        }
        return out;
    }
};

// The corner values of eight hashes at the offsets dx and dy: their parts
// loaded a vector each and turned into a vector per part.
inline __attribute__((always_inline)) __m256 LatticeCorner(HashCornerParts const* corners,
                                                           int const* h, __m256 dx, __m256 dy) {
    // Hash j goes in the low half and j + 4 in the high half, because the unpacks and shuffles
    // below work within each half; the results then come out in pixel order. The aligned loads
    // need the 16-byte alignment of the corner parts.
    auto pair = [&](int j) {
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(corners[h[j]])),
                                    _mm_load_ps(corners[h[j + 4]]), 1);
    };
    __m256 const r0 = pair(0), r1 = pair(1), r2 = pair(2), r3 = pair(3);
    __m256 const t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpackhi_ps(r0, r1);
    __m256 const t2 = _mm256_unpacklo_ps(r2, r3), t3 = _mm256_unpackhi_ps(r2, r3);
    // In the low half t0 is a0 a1 b0 b1 and t2 is a2 a3 b2 b3, so 0x44 collects the first parts
    // and 0xEE the second; the third come from t1 and t3, and the zero padding is dropped.
    __m256 const half = _mm256_shuffle_ps(t0, t2, 0x44);
    __m256 const next = _mm256_shuffle_ps(t0, t2, 0xEE);
    __m256 const after = _mm256_shuffle_ps(t1, t3, 0x44);
    // The stored third part is unscaled, so dy is applied here; the column tables already contain
    // it.
    return Corner(half, next, _mm256_mul_ps(dy, after), dx);
}

}  // namespace

void AddOctaveAvx2(OctavePass const& pass, float const* xs, int count, float* sum) {
    OctaveColumns const& c = pass.columns;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        Position const p(pass, xs + i);
        // All six tables share the same column index, so one Fetch serves them all.
        Fetch const fetch(p.column, c.first);
        __m256 la, ra, lb, rb, lc, rc;
        fetch(c.a0, la, ra);
        fetch(c.b0, lb, rb);
        fetch(c.c0, lc, rc);
        __m256 const c00 = Corner(la, lb, lc, p.fraction);
        __m256 const c10 = Corner(ra, rb, rc, p.fromUpper);
        fetch(c.a1, la, ra);
        fetch(c.b1, lb, rb);
        fetch(c.c1, lc, rc);
        __m256 const c01 = Corner(la, lb, lc, p.fraction);
        __m256 const c11 = Corner(ra, rb, rc, p.fromUpper);
        AddBlend(pass, p, c00, c10, c01, c11, sum + i);
    }
    // With count = 20, two vectors cover 16 pixels and the scalar kernel adds the last 4; a run
    // shorter than 8 is left to it entirely.
    AddOctave(pass, xs + i, count - i, sum + i);
}

void AddOctaveAvx2(OctavePass const& pass, OctaveLattice const& lattice, float const* xs, int count,
                   float* sum) {
    __m256 const fy = _mm256_set1_ps(lattice.fy), fuy = _mm256_set1_ps(lattice.fuy);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        Position const p(pass, xs + i);
        alignas(32) int columns[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(columns), p.column);
        // The hashes of the corners: 00, 10, 01, 11.
        alignas(16) int h[4][8];
        for (int j = 0; j < 8; ++j) {
            int const a = lattice.permutation[columns[j] & OctaveLattice::kMask];
            // Masking after adding 1 wraps the neighbour of column 4095 to 0, and also brings
            // negative columns into range: -1 becomes 4095.
            int const b = lattice.permutation[(columns[j] + 1) & OctaveLattice::kMask];
            h[0][j] = lattice.folded[lattice.y0 ^ a];
            h[1][j] = lattice.folded[lattice.y0 ^ b];
            h[2][j] = lattice.folded[lattice.y1 ^ a];
            h[3][j] = lattice.folded[lattice.y1 ^ b];
        }
        // Left corners (hash a) take the offset from the left column and right ones (hash b) that
        // from the right; fy and fuy go with the lines y0 and y1 in the same way.
        __m256 const c00 = LatticeCorner(lattice.corners, h[0], p.fraction, fy);
        __m256 const c10 = LatticeCorner(lattice.corners, h[1], p.fromUpper, fy);
        __m256 const c01 = LatticeCorner(lattice.corners, h[2], p.fraction, fuy);
        __m256 const c11 = LatticeCorner(lattice.corners, h[3], p.fromUpper, fuy);
        AddBlend(pass, p, c00, c10, c01, c11, sum + i);
    }
    AddOctave(pass, lattice, xs + i, count - i, sum + i);
}
