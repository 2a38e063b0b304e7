#include "effects/FastFBMFieldAvx2.h"

#include <immintrin.h>

#include <cstdint>

#include "effects/FieldLatticeLanes.h"
#include "imaging/SimdLanesAvx2.h"

namespace {

// Eight lane numbers for each mask of the eight lanes (bit j: lane j).
struct LaneTable {
    std::uint8_t lane[256][8];
};

// For each mask of lanes kept, the kept lanes in order.
constexpr LaneTable MakeKeptLanes() {
    LaneTable table{};
    for (int kept = 0; kept < 256; ++kept) {
        int n = 0;
        for (int j = 0; j < 8; ++j) {
            if (((kept >> j) & 1) != 0) table.lane[kept][n++] = static_cast<std::uint8_t>(j);
        }
    }
    return table;
}
constexpr LaneTable kKeptLanes = MakeKeptLanes();

// For each mask of the lanes that start a new lattice cell, per lane, how many
// cells lane 0's is behind.
constexpr LaneTable MakeLaneCells() {
    LaneTable table{};
    for (int starts = 0; starts < 256; ++starts) {
        int cell = 0;
        for (int j = 0; j < 8; ++j) {
            if (j > 0 && ((starts >> j) & 1) != 0) ++cell;
            table.lane[starts][j] = static_cast<std::uint8_t>(cell);
        }
    }
    return table;
}
constexpr LaneTable kLaneCells = MakeLaneCells();

// Per cell the positions enter, per corner: the signs of the x and y offsets
// and the gradient offset.
template <int kCells>
struct CellTerms {
    alignas(32) float xSign[4][kCells];
    alignas(32) float ySign[4][kCells];
    alignas(32) float offset[4][kCells];
};
// Room for eight more, as a cell's terms are read eight entries at a time.
using ChunkCellTerms = CellTerms<kFieldOctaveChunk + 8>;

template <int kCells>
[[gnu::always_inline]] inline void FillCell(CellTerms<kCells>& terms, int cell,
                                            FieldOctave const& o, int ix, int iy) {
    auto const mask = static_cast<unsigned>(o.latticeMask);
    auto const a = static_cast<unsigned>(o.permutation[static_cast<unsigned>(ix) & mask]);
    auto const b = static_cast<unsigned>(o.permutation[(static_cast<unsigned>(ix) + 1u) & mask]);
    unsigned const y0 = static_cast<unsigned>(iy) & mask;
    unsigned const y1 = (static_cast<unsigned>(iy) + 1u) & mask;
    int const hashes[4] = {o.folded[y0 ^ a], o.folded[y0 ^ b], o.folded[y1 ^ a], o.folded[y1 ^ b]};
    for (int c = 0; c < 4; ++c) {
        terms.xSign[c][cell] = hashes[c] >= 128 ? -1.0f : 1.0f;
        terms.ySign[c][cell] = (hashes[c] & 1) != 0 ? -1.0f : 1.0f;
        terms.offset[c][cell] = o.gradients[hashes[c]];
    }
}

// The terms of each lane's cell.
struct LaneTerms {
    __m256 xSign[4], ySign[4], offset[4];
};

// The octave's share at fractions (fx, fy) of the lanes' cells, in the
// scalar code's order of operations.
__m256 BlendLanes(LaneTerms const& t, __m256 fx, __m256 fy, __m256 factor, __m256 weight) {
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 const dx1 = _mm256_sub_ps(fx, one);
    __m256 const dy1 = _mm256_sub_ps(fy, one);
    auto corner = [&](int c, __m256 dx, __m256 dy) {
        return _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(dx, t.xSign[c]), _mm256_mul_ps(dy, t.ySign[c])),
            t.offset[c]);
    };
    __m256 const e00 = corner(0, fx, fy);
    __m256 const e10 = corner(1, dx1, fy);
    __m256 const e01 = corner(2, fx, dy1);
    __m256 const e11 = corner(3, dx1, dy1);
    __m256 const sx = CubicFadeLanes<Avx2Lanes>(fx);
    __m256 const sy = CubicFadeLanes<Avx2Lanes>(fy);
    __m256 const a0 = _mm256_sub_ps(e00, _mm256_mul_ps(_mm256_sub_ps(e00, e10), sx));
    __m256 const a1 = _mm256_sub_ps(e01, _mm256_mul_ps(_mm256_sub_ps(e01, e11), sx));
    __m256 const v = _mm256_sub_ps(a0, _mm256_mul_ps(sy, _mm256_sub_ps(a0, a1)));
    return _mm256_mul_ps(_mm256_mul_ps(v, factor), weight);
}

// FloorToInt, copied: this file must not emit the inline one, which other
// objects share.
int FloorScalar(float v) {
    int const truncated = static_cast<int>(v);
    return truncated - static_cast<int>(v < static_cast<float>(truncated));
}

float Smallest(__m256 v) {
    __m128 m = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_min_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_min_ss(m, _mm_shuffle_ps(m, m, 1)));
}
float Largest(__m256 v) {
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m = _mm_max_ps(m, _mm_movehl_ps(m, m));
    return _mm_cvtss_f32(_mm_max_ss(m, _mm_shuffle_ps(m, m, 1)));
}

// Whether all positions lie in one cell: the bounds do (the rounded scaling
// keeps their order), and their cells are within the int range. Then
// (*cx, *cy) is that cell.
bool OneCell(FieldOctave const& o, FieldBounds const& bounds, int* cx, int* cy) {
    float const lowX = bounds.lowX * o.scale + o.offsetX;
    float const highX = bounds.highX * o.scale + o.offsetX;
    float const lowY = bounds.lowY * o.scale + o.offsetY;
    float const highY = bounds.highY * o.scale + o.offsetY;
    constexpr float kIntRange = 2147483648.0f;
    if (!(lowX >= -kIntRange && highX < kIntRange && lowY >= -kIntRange && highY < kIntRange)) {
        return false;
    }
    *cx = FloorScalar(lowX);
    *cy = FloorScalar(lowY);
    return *cx == FloorScalar(highX) && *cy == FloorScalar(highY);
}

// Every lane in the cell (cx, cy): its terms as they are.
void AddInCell(FieldOctave const& o, int cx, int cy, float const* px, float const* py, int count,
               float* sum) {
    CellTerms<1> terms;
    FillCell(terms, 0, o, cx, cy);
    LaneTerms lanes;
    for (int c = 0; c < 4; ++c) {
        lanes.xSign[c] = _mm256_set1_ps(terms.xSign[c][0]);
        lanes.ySign[c] = _mm256_set1_ps(terms.ySign[c][0]);
        lanes.offset[c] = _mm256_set1_ps(terms.offset[c][0]);
    }
    __m256 const scale = _mm256_set1_ps(o.scale);
    __m256 const offsetX = _mm256_set1_ps(o.offsetX);
    __m256 const offsetY = _mm256_set1_ps(o.offsetY);
    __m256 const factor = _mm256_set1_ps(o.scaledAmplitude);
    __m256 const weight = _mm256_set1_ps(o.weight);
    __m256 const cellX = _mm256_set1_ps(static_cast<float>(cx));
    __m256 const cellY = _mm256_set1_ps(static_cast<float>(cy));
    for (int i = 0; i < count; i += 8) {
        __m256 const x = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(px + i), scale), offsetX);
        __m256 const y = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(py + i), scale), offsetY);
        __m256 const term =
            BlendLanes(lanes, _mm256_sub_ps(x, cellX), _mm256_sub_ps(y, cellY), factor, weight);
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), term));
    }
}

// Three passes. Eight positions at a time, their cells, compared with each
// lane's left neighbour: the cells entered are listed once. Then the terms of
// each cell listed. Then, eight positions at a time again, each lane picks its
// cell's terms from the eight cells from lane 0's on and the octave is
// blended.
void AddAcrossCells(FieldOctave const& o, float const* px, float const* py, int count, float* sum) {
    ChunkCellTerms terms;
    alignas(32) float fx[kFieldOctaveChunk], fy[kFieldOctaveChunk];
    // Per eight positions: the cell of lane 0 and the lanes' steps from it.
    int base[kFieldOctaveChunk / 8];
    unsigned starts[kFieldOctaveChunk / 8];
    __m256 const scale = _mm256_set1_ps(o.scale);
    __m256 const offsetX = _mm256_set1_ps(o.offsetX);
    __m256 const offsetY = _mm256_set1_ps(o.offsetY);
    __m256i const toRight = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    __m256i previousX = _mm256_setzero_si256();
    __m256i previousY = _mm256_setzero_si256();
    int cellX[kFieldOctaveChunk + 8], cellY[kFieldOctaveChunk + 8];
    int listed = 0;
    for (int i = 0; i < count; i += 8) {
        __m256 const x = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(px + i), scale), offsetX);
        __m256 const y = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(py + i), scale), offsetY);
        __m256i const cx = FloorToIntLanes<Avx2Lanes>(x);
        __m256i const cy = FloorToIntLanes<Avx2Lanes>(y);
        _mm256_store_ps(fx + i, _mm256_sub_ps(x, _mm256_cvtepi32_ps(cx)));
        _mm256_store_ps(fy + i, _mm256_sub_ps(y, _mm256_cvtepi32_ps(cy)));
        __m256i const leftX =
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(cx, toRight),
                               _mm256_permutevar8x32_epi32(previousX, toRight), 1);
        __m256i const leftY =
            _mm256_blend_epi32(_mm256_permutevar8x32_epi32(cy, toRight),
                               _mm256_permutevar8x32_epi32(previousY, toRight), 1);
        __m256i const same =
            _mm256_and_si256(_mm256_cmpeq_epi32(cx, leftX), _mm256_cmpeq_epi32(cy, leftY));
        unsigned news =
            ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(same))) & 0xFFu;
        if (i == 0) news |= 1u;
        previousX = cx;
        previousY = cy;
        base[i / 8] = listed - 1 + static_cast<int>(news & 1u);
        starts[i / 8] = news;
        __m256i const entering = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<__m128i const*>(kKeptLanes.lane[news])));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cellX + listed),
                            _mm256_permutevar8x32_epi32(cx, entering));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(cellY + listed),
                            _mm256_permutevar8x32_epi32(cy, entering));
        listed += __builtin_popcount(news);
    }
    for (int cell = 0; cell < listed; ++cell) FillCell(terms, cell, o, cellX[cell], cellY[cell]);
    // Eight cells' terms are read from lane 0's on: those past the last
    // listed are set too, though no lane picks them.
    for (int c = 0; c < 4; ++c) {
        _mm256_storeu_ps(terms.xSign[c] + listed, _mm256_setzero_ps());
        _mm256_storeu_ps(terms.ySign[c] + listed, _mm256_setzero_ps());
        _mm256_storeu_ps(terms.offset[c] + listed, _mm256_setzero_ps());
    }
    __m256 const factor = _mm256_set1_ps(o.scaledAmplitude);
    __m256 const weight = _mm256_set1_ps(o.weight);
    for (int i = 0; i < count; i += 8) {
        int const first = base[i / 8];
        __m256i const lane = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<__m128i const*>(kLaneCells.lane[starts[i / 8]])));
        LaneTerms lanes;
        for (int c = 0; c < 4; ++c) {
            lanes.xSign[c] =
                _mm256_permutevar8x32_ps(_mm256_loadu_ps(terms.xSign[c] + first), lane);
            lanes.ySign[c] =
                _mm256_permutevar8x32_ps(_mm256_loadu_ps(terms.ySign[c] + first), lane);
            lanes.offset[c] =
                _mm256_permutevar8x32_ps(_mm256_loadu_ps(terms.offset[c] + first), lane);
        }
        __m256 const term =
            BlendLanes(lanes, _mm256_load_ps(fx + i), _mm256_load_ps(fy + i), factor, weight);
        _mm256_storeu_ps(sum + i, _mm256_add_ps(_mm256_loadu_ps(sum + i), term));
    }
}

}  // namespace

FieldBounds PositionBoundsAvx2(float const* px, float const* py, int count) {
    __m256 lowX = _mm256_loadu_ps(px), highX = lowX;
    __m256 lowY = _mm256_loadu_ps(py), highY = lowY;
    __m256 unordered = _mm256_setzero_ps();
    for (int i = 0; i < count; i += 8) {
        __m256 const x = _mm256_loadu_ps(px + i), y = _mm256_loadu_ps(py + i);
        lowX = _mm256_min_ps(lowX, x);
        highX = _mm256_max_ps(highX, x);
        lowY = _mm256_min_ps(lowY, y);
        highY = _mm256_max_ps(highY, y);
        unordered = _mm256_or_ps(unordered, _mm256_cmp_ps(x, y, _CMP_UNORD_Q));
    }
    if (_mm256_movemask_ps(unordered) != 0) {
        float const nan = __builtin_nanf("");
        return {nan, nan, nan, nan};
    }
    return {Smallest(lowX), Largest(highX), Smallest(lowY), Largest(highY)};
}

void AddFieldOctaveAvx2(FieldOctave const& o, FieldBounds const& bounds, float const* px,
                        float const* py, int count, float* sum) {
    int cx = 0, cy = 0;
    if (OneCell(o, bounds, &cx, &cy)) {
        AddInCell(o, cx, cy, px, py, count, sum);
    } else {
        AddAcrossCells(o, px, py, count, sum);
    }
}

int KeepUnsettledAvx2(FieldPositions const& p, int count, float reach) {
    __m256 const r = _mm256_set1_ps(reach);
    __m256i const laneNumbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int kept = 0;
    for (int i = 0; i < count; i += 8) {
        // A last partial group's lanes past count were never set: they are
        // not read, and they are not kept.
        __m256i const present = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), laneNumbers);
        auto load = [&](float const* a) { return _mm256_maskload_ps(a + i, present); };
        __m256 const sum = load(p.sum);
        __m256 const floor = load(p.floor);
        __m256 const settled = _mm256_cmp_ps(_mm256_add_ps(sum, r), floor, _CMP_LT_OQ);
        unsigned const keep = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_andnot_ps(settled, _mm256_castsi256_ps(present))));
        __m256i const lanes = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<__m128i const*>(kKeptLanes.lane[keep])));
        auto move = [&](float* a, __m256 v) {
            _mm256_storeu_ps(a + kept, _mm256_permutevar8x32_ps(v, lanes));
        };
        move(p.px, load(p.px));
        move(p.py, load(p.py));
        move(p.sum, sum);
        move(p.floor, floor);
        __m256i const slot = _mm256_maskload_epi32(p.slot + i, present);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p.slot + kept),
                            _mm256_permutevar8x32_epi32(slot, lanes));
        kept += __builtin_popcount(keep);
    }
    return kept;
}
