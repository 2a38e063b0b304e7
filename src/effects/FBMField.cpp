/*
 * Sums noise octaves along one row of pixels, giving the same bits as OctaveSum pixel by pixel.
 * The row is cut into chunks; where positions are within range, a chunk's pixels become lattice
 * positions, a kernel adds the octaves one after another into the output, and the sums are clamped
 * last. The kernels read either column tables filled per octave or the corner parts the
 * constructor fills once. Octaves must run in order, since positions and period double from one to
 * the next.
 */
#include "effects/FBMField.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/FBMFieldOctavePass.h"
#include "imaging/CpuFeatures.h"

namespace {

constexpr int kRowChunk = 256;
// Positions beyond this are summed pixel by pixel: their columns would not
// fit an int table.
constexpr float kLargestPosition = 1.0e9f;

}  // namespace

template <class T>
FBMField<T>::FBMField(Vector2<T> cellSize, T amplitude, int seed, T downscale, bool tiling,
                      Vector2<int> period, bool quintic, T persistence, int requestedOctaves)
    : NoiseField<T>(cellSize, amplitude, seed, downscale, tiling, period, quintic),
      octaves(persistence, requestedOctaves) {
    static_assert(kCornerHashes == NewField::kTableSize);
    FillHashCornerParts(this->Values(), cornerParts);
}

template <class T>
void FBMField<T>::OctaveSumRow(int x0, int y, int count, T* out) const {
    static_assert(OctaveLattice::kMask == NewField::kLatticeMask);
    bool const avx2 = ProcessorHasAvx2();
    using FromColumns = void (*)(OctavePass const&, float const*, int, float*);
    using FromLattice =
        void (*)(OctavePass const&, OctaveLattice const&, float const*, int, float*);
    // AddOctave and AddOctaveAvx2 are both overloaded, so the casts select the table form here and
    // the lattice form below.
    FromColumns const addOctave =
        avx2 ? static_cast<FromColumns>(AddOctaveAvx2) : static_cast<FromColumns>(AddOctave);
    FromLattice const addLatticeOctave =
        avx2 ? static_cast<FromLattice>(AddOctaveAvx2) : static_cast<FromLattice>(AddOctave);
    int const mask = NewField::kLatticeMask;
    T xs[kRowChunk];
    std::vector<T> table;
    for (int start = 0; start < count; start += kRowChunk) {
        int const n = std::min(kRowChunk, count - start);
        for (int i = 0; i < n; ++i) {
            xs[i] = static_cast<T>(x0 + start + i) * this->InverseCellSize().x;
        }
        T* const sum = out + start;
        // The chunk's last position as the last octave sees it: five octaves double it four times,
        // a factor of 16. The max keeps the shift from going negative when there are no octaves.
        T const lastX = xs[n - 1] * static_cast<T>(1 << std::max(0, octaves.count - 1));
        // Written as a negated "less than" so that a position that is not a number also goes pixel
        // by pixel.
        if (!(std::fabs(xs[0]) < kLargestPosition && std::fabs(lastX) < kLargestPosition)) {
            for (int i = 0; i < n; ++i) {
                sum[i] = OctaveSum(Vector2<T>(static_cast<T>(x0 + start + i), static_cast<T>(y)));
            }
            continue;
        }
        // The kernels add to what is already there.
        std::fill(sum, sum + n, T(0));
        T rowY = static_cast<T>(y) * this->InverseCellSize().y;
        Vector2<int> cells = this->CellsPerPeriod();
        for (int k = 0; k < octaves.count; ++k) {
            Vector2<T> const offset = octaves.offsets[k];
            auto const row = this->LatticeAxis(rowY + offset.y, cells.y);
            // The range runs up to the right-hand neighbour of the last pixel's column: positions
            // from 2.3 to 5.7 give first = 2 and 5 + 2 - 2 = 5 columns, 2 to 6.
            int const first = FloorToInt(xs[0] + offset.x);
            int const columns = FloorToInt(xs[n - 1] + offset.x) + 2 - first;
            int const y0 = row.lower & mask, y1 = row.upper & mask;
            OctavePass pass{{}, offset.x, octaves.weights[k], row.fade, this->Quintic()};
            // Tiling fields keep to the tables, because the lattice kernels mask a column but do
            // not wrap it to the period.
            if (!this->tiling && columns > n) {
                // Cells below a pixel: filling tables of their columns does not pay.
                OctaveLattice const lattice{this->permutation, this->folded, cornerParts, y0, y1,
                                            row.fraction,      row.fromUpper};
                addLatticeOctave(pass, lattice, xs, n, sum);
            } else {
                // The pass points into table, which the next octave refills and may reallocate, so
                // it must be used before then.
                pass.columns = FillColumns(first, columns, cells.x, y0, y1, row.fraction,
                                           row.fromUpper, table);
                addOctave(pass, xs, n, sum);
            }
            // Doubling is exact in floating point, so the positions stay those of OctaveSum.
            for (int i = 0; i < n; ++i) xs[i] = xs[i] + xs[i];
            rowY = rowY + rowY;
            cells = {cells.x + cells.x, cells.y + cells.y};
        }
        for (int i = 0; i < n; ++i) sum[i] = ClampToAmplitude(sum[i], this->Amplitude());
    }
}

template <class T>
OctaveColumns FBMField<T>::FillColumns(int first, int columns, int cells, int y0, int y1, T fy,
                                       T fuy, std::vector<T>& table) const {
    int const mask = NewField::kLatticeMask;
    T const* const values = this->Values();
    // Six arrays lie end to end, each with slack that is not filled here: vector loads may run
    // into it, but those lanes are dropped.
    std::size_t const stride = static_cast<std::size_t>(columns + kOctaveColumnsSlack);
    table.resize(stride * 6);
    T* const a0 = table.data();
    T* const b0 = a0 + stride;
    T* const c0 = b0 + stride;
    T* const a1 = c0 + stride;
    T* const b1 = a1 + stride;
    T* const c1 = b1 + stride;
    for (int j = 0; j < columns; ++j) {
        int const column = this->tiling ? Positive_iMod(first + j, cells) : first + j;
        // One lookup per column serves both lattice lines, which differ only in the line number
        // combined with the hash.
        int const hash = this->permutation[column & mask];
        auto const lower = this->PartsOf(values, this->folded[y0 ^ hash], fy);
        auto const upper = this->PartsOf(values, this->folded[y1 ^ hash], fuy);
        a0[j] = lower.a;
        b0[j] = lower.b;
        c0[j] = lower.c;
        a1[j] = upper.a;
        b1[j] = upper.b;
        c1[j] = upper.c;
    }
    return {a0, b0, c0, a1, b1, c1, first};
}

template class FBMField<float>;
