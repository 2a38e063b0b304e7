#include "effects/FastFBMField.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "effects/FastFBMFieldAvx2.h"
#include "imaging/CpuFeatures.h"
#include "imaging/PseudoRandomSequence.h"

template <class T>
FastFBMField<T>::FastFBMField(Vector2<T> cell, T amplitude, int seed, T persistence, T downscale,
                              int requestedOctaves)
    : octaves(persistence, requestedOctaves),
      amplitude(amplitude),
      scaledAmplitude(T(0.75) * amplitude),
      cellSize{cell.x / downscale, cell.y / downscale},
      inverseCellSize{1 / cellSize.x, 1 / cellSize.y} {
    ShuffleLattice(seed, permutation, folded, kLatticeSize, kTableSize);
    // The gradients draw the same sequence again from its start.
    PseudoRandomSequence random(seed);
    for (int k = 0; k <= 128; ++k) {
        double const theta = random.Random_Double(1.0) * 6.283185308;
        gradients[2 * k] = static_cast<T>(std::cos(theta) * 0.6);
        gradients[2 * k + 1] = static_cast<T>(std::sin(theta) * 0.6);
    }
    for (int j = 0; j < kGradientCount; ++j) {
        std::swap(gradients[j], gradients[random.Random(kGradientCount)]);
    }
    // An octave stays within +-1.6: its fades weigh the corners' offsets along
    // x to at most 0.5, along y alike, and the gradient offsets are at most
    // 0.6. The slack covers the rounding of the octaves and of their sum.
    double rest = 0.0;
    for (int k = octaves.count - 1; k >= 0; --k) {
        rest += 1.6 * std::abs(static_cast<double>(scaledAmplitude) * octaves.weights[k]);
        reach[k] = static_cast<T>(rest * 1.001 + 1e-5 * std::abs(static_cast<double>(amplitude)));
    }
}

template <class T>
struct FastFBMField<T>::Chunk {
    // The positions still sampled in lattice units, their sums so far, their
    // floors and where their results go.
    alignas(32) T px[kChunk];
    alignas(32) T py[kChunk];
    alignas(32) T sum[kChunk];
    alignas(32) T floor[kChunk];
    int slot[kChunk];
};

template <class T>
void FastFBMField<T>::SampleMany(T const* xs, T const* ys, int count, T* out) const {
    SampleChunks(xs, ys, nullptr, count, out);
}

template <class T>
void FastFBMField<T>::SampleManyAbove(T const* xs, T const* ys, T const* floors, int count,
                                      T* out) const {
    SampleChunks(xs, ys, floors, count, out);
}

template <class T>
void FastFBMField<T>::SampleChunks(T const* xs, T const* ys, T const* floors, int count,
                                   T* out) const {
    bool const avx2 = ProcessorHasAvx2();
    for (int start = 0; start < count; start += kChunk) {
        SampleChunk(xs + start, ys + start, floors != nullptr ? floors + start : nullptr,
                    std::min(kChunk, count - start), out + start, avx2);
    }
}

// Octave by octave over the positions still sampled, padded to whole vectors
// by repeating the last; with floors, the positions whose sums can no longer
// rise above them leave first.
template <class T>
void FastFBMField<T>::SampleChunk(T const* xs, T const* ys, T const* floors, int count, T* out,
                                  bool avx2) const {
    static_assert(kChunk <= kFieldOctaveChunk);
    constexpr int kVector = 8;
    Chunk chunk;
    for (int i = 0; i < count; ++i) {
        chunk.px[i] = xs[i] * inverseCellSize.x;
        chunk.py[i] = ys[i] * inverseCellSize.y;
        chunk.sum[i] = 0;
    }
    bool const mayDrop = floors != nullptr && amplitude > 0;
    if (mayDrop) {
        T const infinity = std::numeric_limits<T>::infinity();
        // The octaves' bound holds where every octave's cell is an int: the
        // finest scales positions by 16 and adds a few hundred.
        static_assert(OctaveWeights::kMaxOctaves <= 5);
        constexpr T kInLattice = T(1 << 26);
        for (int i = 0; i < count; ++i) {
            // A floor below -A could be above a clamped sample that a sum
            // below it gives.
            bool const holds = floors[i] >= -amplitude && std::abs(chunk.px[i]) < kInLattice &&
                               std::abs(chunk.py[i]) < kInLattice;
            T const floor = holds ? floors[i] : -infinity;
            // The results of positions that leave early; the others' come at the end.
            out[i] = floor;
            // Above A a floor holds for every sample: such positions leave first.
            chunk.floor[i] = floor > amplitude ? infinity : floor;
            chunk.slot[i] = i;
        }
    }
    auto pad = [&](int active) {
        int const padded = (active + kVector - 1) / kVector * kVector;
        for (int i = active; i < padded; ++i) {
            chunk.px[i] = chunk.px[active - 1];
            chunk.py[i] = chunk.py[active - 1];
            chunk.sum[i] = 0;
        }
        return padded;
    };
    // Positions leaving keep the others within these.
    FieldBounds const bounds =
        avx2 ? PositionBoundsAvx2(chunk.px, chunk.py, pad(count)) : FieldBounds{};
    int active = count;
    for (int k = 0; k < octaves.count; ++k) {
        if (mayDrop) active = DropSettled(chunk, active, reach[k], octaves.count - k, avx2);
        if (active == 0) return;
        int const padded = pad(active);
        if (avx2) {
            T const scale = static_cast<T>(1 << k);
            FieldOctave const octave{scale,
                                     octaves.offsets[k].x,
                                     octaves.offsets[k].y,
                                     scaledAmplitude,
                                     octaves.weights[k],
                                     kLatticeMask,
                                     permutation,
                                     folded,
                                     gradients};
            AddFieldOctaveAvx2(octave, bounds, chunk.px, chunk.py, padded, chunk.sum);
        } else {
            AddOctave(k, chunk.px, chunk.py, padded, chunk.sum);
        }
    }
    if (active == count) {
        for (int i = 0; i < count; ++i) out[i] = ClampToAmplitude(chunk.sum[i], amplitude);
    } else {
        for (int i = 0; i < active; ++i) {
            out[chunk.slot[i]] = ClampToAmplitude(chunk.sum[i], amplitude);
        }
    }
}

// Drops the positions whose sums stay below their floors whatever the
// remaining octaves add, keeping the others in order; only when that saves
// more octaves than it moves positions (the ones kept give the same marks
// either way).
template <class T>
int FastFBMField<T>::DropSettled(Chunk& chunk, int count, T reach, int remaining, bool avx2) const {
    int settled = 0;
    for (int i = 0; i < count; ++i) settled += chunk.sum[i] + reach < chunk.floor[i];
    if (settled * remaining <= count) return count;
    if (avx2) {
        return KeepUnsettledAvx2({chunk.px, chunk.py, chunk.sum, chunk.floor, chunk.slot}, count,
                                 reach);
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        bool const keep = !(chunk.sum[i] + reach < chunk.floor[i]);
        chunk.px[kept] = chunk.px[i];
        chunk.py[kept] = chunk.py[i];
        chunk.sum[kept] = chunk.sum[i];
        chunk.floor[kept] = chunk.floor[i];
        chunk.slot[kept] = chunk.slot[i];
        kept += keep;
    }
    return kept;
}

// The positions' cells first; then, per run of positions in one cell, its
// corners looked up once and the blend over the run.
template <class T>
void FastFBMField<T>::AddOctave(int k, T const* px, T const* py, int count, T* sum) const {
    T const scale = static_cast<T>(1 << k);
    Vector2<T> const offset = octaves.offsets[k];
    T const factor = scaledAmplitude;
    T const weight = octaves.weights[k];
    int cx[kChunk], cy[kChunk];
    T fx[kChunk], fy[kChunk];
    for (int i = 0; i < count; ++i) {
        T const x = px[i] * scale + offset.x;
        T const y = py[i] * scale + offset.y;
        cx[i] = FloorToInt(x);
        cy[i] = FloorToInt(y);
        fx[i] = x - static_cast<T>(cx[i]);
        fy[i] = y - static_cast<T>(cy[i]);
    }
    for (int begin = 0; begin < count;) {
        int end = begin + 1;
        while (end < count && cx[end] == cx[begin] && cy[end] == cy[begin]) ++end;
        Corners const corners = CornersOf(cx[begin], cy[begin]);
        for (int i = begin; i < end; ++i) sum[i] += Blend(corners, fx[i], fy[i]) * factor * weight;
        begin = end;
    }
}

template class FastFBMField<float>;
