#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>

#include "imaging/SampleRange.h"
#include "imaging/ScaleImage.h"
#include "imaging/ScaleKernelTables.h"
#include "imaging/ScaleMapping.h"
#include "imaging/ScaleRowsAsTheyCome.h"

namespace ZkImageUtils {

namespace {

// The stored value of a filtered sum: rounded half up and clamped to the
// sample range (the float range 0..1 is clamped, not rounded). Clamping before
// the truncating conversion equals floor-then-clamp and keeps the loop vectorisable.
template <class T>
T RoundedSample(float v) {
    constexpr float kFullScale = FullScale<T>();
    float const u = v + 0.5f;
    return static_cast<T>(static_cast<int>(u < 0.0f ? 0.0f : (u > kFullScale ? kFullScale : u)));
}

template <>
float RoundedSample<float>(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Index of a tap counted from the source's low edge, mirrored once about the
// edge pixel. Sources only a few pixels across, or taps far outside, are not
// brought inside by one reflection: those are clamped to the edge so that no
// tap ever reads outside the source.
int ReflectIntoSource(int k, int n) {
    if (k < 0) k = -k;
    if (k > n - 1) k = 2 * (n - 1) - k;
    return std::clamp(k, 0, n - 1);
}

// The taps of one destination column (or row) along one axis: the first tap's
// unmirrored source coordinate, and each tap's normalised weight.
template <int Taps>
struct TapWeights {
    int firstTap = 0;
    std::array<float, Taps> weight{};
};

template <int Taps>
TapWeights<Taps> WeighTaps(float position, std::vector<float> const& table) {
    constexpr int kBefore = Taps / 2 - 1;  // taps before the one at the position's integer part
    constexpr float kIndexScale = Taps == 4 ? 0.5f : 0.25f;
    int const lastIndex = static_cast<int>(table.size()) - 1;
    float const maxIndex = static_cast<float>(lastIndex);

    int const c = static_cast<int>(position);
    float const f = position - static_cast<float>(c);
    TapWeights<Taps> taps;
    taps.firstTap = c - kBefore;
    float sum = 0.0f;
    for (int k = 0; k < Taps; ++k) {
        float const distance = std::fabs(f - static_cast<float>(k - kBefore));
        float const index = distance * kIndexScale * maxIndex;
        taps.weight[k] = table[index < maxIndex ? static_cast<int>(index) : lastIndex];
        sum += taps.weight[k];
    }
    // Never zero: the nearest tap lies within half a pixel and weighs more than 0.
    float const normaliser = 1.0f / sum;
    for (float& w : taps.weight) w *= normaliser;
    return taps;
}

// Column taps of every destination column, computed once per call: the sample
// offset of each (mirrored) tap from the first column any tap reads, in a
// source row of pixelStep samples a pixel, and its weight. A destination may
// cover a small part of the source, so only the columns from `first` to
// `last` are read.
template <int Taps>
struct ColumnTaps {
    std::vector<std::ptrdiff_t> offset;
    std::vector<float> weight;
    int first = 0;
    int last = 0;
};

template <int Taps>
ColumnTaps<Taps> ComputeColumnTaps(IntRect const& d, IntRect const& s, double ratio,
                                   std::vector<float> const& table, int pixelStep) {
    std::size_t const count = static_cast<std::size_t>(d.Width()) * Taps;
    ColumnTaps<Taps> columns{std::vector<std::ptrdiff_t>(count), std::vector<float>(count),
                             s.Width() - 1, 0};
    for (int x = d.left; x < d.right; ++x) {
        auto const taps =
            WeighTaps<Taps>(static_cast<float>(static_cast<double>(x) * ratio), table);
        std::size_t const base = static_cast<std::size_t>(x - d.left) * Taps;
        for (int k = 0; k < Taps; ++k) {
            int const column = ReflectIntoSource(taps.firstTap + k - s.left, s.Width());
            columns.first = std::min(columns.first, column);
            columns.last = std::max(columns.last, column);
            columns.offset[base + k] = column;
            columns.weight[base + k] = taps.weight[k];
        }
    }
    for (std::ptrdiff_t& offset : columns.offset) offset = (offset - columns.first) * pixelStep;
    return columns;
}

// Horizontal pass over one source row into `out` (destination width × channels
// floats). FixedChannels 1 compiles the loop for gray pictures; 0 means
// `channels` at run time.
template <int Taps, int FixedChannels, class T>
void FilterRow(T const* row, int channels, ColumnTaps<Taps> const& columns, float* out) {
    int const n = FixedChannels ? FixedChannels : channels;
    std::size_t const width = columns.weight.size() / Taps;
    for (std::size_t j = 0; j < width; ++j) {
        float const* w = &columns.weight[j * Taps];
        std::ptrdiff_t const* o = &columns.offset[j * Taps];
        float* pixel = out + j * n;
        for (int c = 0; c < n; ++c) {
            float sum = w[0] * static_cast<float>(row[o[0] + c]);
            for (int k = 1; k < Taps; ++k) sum += w[k] * static_cast<float>(row[o[k] + c]);
            pixel[c] = sum;
        }
    }
}

// The horizontal pass for pixels of three or four samples: the tapped
// columns of the source row as floats four a pixel in `wide`, then the samples of each destination
// pixel filtered together in one vector, each with the scalar sum's order of
// operations. `out` has room for one float past its pixels, which a
// three-sample pixel's vector overwrites.
template <int Taps, class T>
void FilterRowFourWide(T const* row, int channels, ColumnTaps<Taps> const& columns, float* wide,
                       float* out) {
    int const width = columns.last - columns.first + 1;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
            wide[x * 4 + c] = c < channels ? static_cast<float>(row[x * channels + c]) : 0.0f;
        }
    }
    std::size_t const count = columns.weight.size() / Taps;
    for (std::size_t j = 0; j < count; ++j) {
        float const* w = &columns.weight[j * Taps];
        std::ptrdiff_t const* o = &columns.offset[j * Taps];
        __m128 sum = _mm_mul_ps(_mm_set1_ps(w[0]), _mm_loadu_ps(wide + o[0]));
        for (int k = 1; k < Taps; ++k) {
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(w[k]), _mm_loadu_ps(wide + o[k])));
        }
        _mm_storeu_ps(out + j * channels, sum);
    }
}

// The horizontal pass of one source row, given from the first column any
// tap reads; columns were weighed for pixels of ColumnStride(channels)
// samples.
template <int Taps, class T>
void FilterTappedColumns(T const* row, int channels, ColumnTaps<Taps> const& columns, float* wide,
                         float* out) {
    switch (channels) {
        case 1:
            FilterRow<Taps, 1>(row, channels, columns, out);
            break;
        case 3:
        case 4:
            FilterRowFourWide<Taps>(row, channels, columns, wide, out);
            break;
        default:
            FilterRow<Taps, 0>(row, channels, columns, out);
            break;
    }
}

int ColumnStride(int channels) {
    return channels == 3 || channels == 4 ? 4 : channels;
}

// Vertical pass: the weighted sum of the window's filtered rows, converted to
// the sample type. `out` holds `count` contiguous samples.
template <int Taps, class T>
void CombineRows(std::array<float*, Taps> const& window, std::array<float, Taps> const& weight,
                 std::size_t count, T* out) {
    for (std::size_t i = 0; i < count; ++i) {
        float sum = weight[0] * window[0][i];
        for (int k = 1; k < Taps; ++k) sum += weight[k] * window[k][i];
        out[i] = RoundedSample<T>(sum);
    }
}

template <int Taps, class T>
void ScaleImageTaps(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                    IntRect const& dstRect, std::vector<float> const& table) {
    IntRect const& d = dst.Bounds();
    IntRect const& s = src.Bounds();
    auto const ratio = MappingRatios(srcRect, dstRect);
    // With nothing to read or no scale to map by, the destination is left as it is.
    if (d.IsEmpty() || s.IsEmpty() || !ratio) return;

    // Every sample of a pixel is filtered alike, alpha included; the layouts are the same.
    int const channels = src.pixelStep;
    std::size_t const rowLength = static_cast<std::size_t>(d.Width()) * channels;

    auto const columns = ComputeColumnTaps<Taps>(d, s, ratio->x, table, ColumnStride(channels));
    std::vector<float> wide(static_cast<std::size_t>(columns.last - columns.first + 1) * 4);

    // The ring of horizontally filtered source rows: window[k] holds source row
    // windowTop + k, so each source row is filtered once while the window moves
    // down. Each row has a float to spare past its samples.
    // Every sample is written before it is read: the ring is not cleared
    // first, which for a wide destination scaled a few rows at a time (a
    // layer picture over each row group) cost more than the filtering.
    std::size_t const ringStep = rowLength + 1;
    auto const ring = std::make_unique_for_overwrite<float[]>(ringStep * Taps);
    std::array<float*, Taps> window;
    for (int k = 0; k < Taps; ++k) window[k] = ring.get() + k * ringStep;
    bool filled = false;
    int windowTop = 0;

    for (int y = d.top; y < d.bottom; ++y) {
        auto const rows =
            WeighTaps<Taps>(static_cast<float>(static_cast<double>(y) * ratio->y), table);
        if (!filled || rows.firstTap != windowTop) {
            int const moved =
                filled && rows.firstTap > windowTop ? rows.firstTap - windowTop : Taps;
            int const fresh = std::min(moved, Taps);
            std::rotate(window.begin(), window.begin() + fresh, window.end());
            for (int k = Taps - fresh; k < Taps; ++k) {
                int const row = ReflectIntoSource(rows.firstTap + k - s.top, s.Height());
                FilterTappedColumns<Taps>(src.Data() +
                                              static_cast<std::ptrdiff_t>(row) * src.rowStep +
                                              static_cast<std::ptrdiff_t>(columns.first) * channels,
                                          channels, columns, wide.data(), window[k]);
            }
            windowTop = rows.firstTap;
            filled = true;
        }

        CombineRows<Taps>(window, rows.weight, rowLength, dst.At(d.left, y));
    }
}

}  // namespace

template <class T>
void ScaleImage4tap(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                    IntRect const& dstRect, std::vector<float> const& table) {
    ScaleImageTaps<4>(dst, src, srcRect, dstRect, table);
}

template <class T>
void ScaleImage8tap(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                    IntRect const& dstRect, std::vector<float> const& table) {
    ScaleImageTaps<8>(dst, src, srcRect, dstRect, table);
}

// The 8-tap kernel of ScaleImageTaps, fed a row at a time: every source row a
// tap reads is filtered once as it comes and kept while a destination row
// still to be written reads it; each destination row is the same weighted sum
// of the same filtered rows, so its samples are those of the whole scale.
template <class T>
struct SincScaleAsRowsCome<T>::State {
    static constexpr int kTaps = 8;

    IntRect region;
    RowAt rowAt;
    int channels = 0;
    int sourceHeight = 0;
    std::size_t rowLength = 0;
    ColumnTaps<kTaps> columns;
    std::vector<float> wide;
    // Of each destination row: the source rows its taps read, their weights.
    std::vector<std::array<int, kTaps>> taps;
    std::vector<std::array<float, kTaps>> weights;
    // The last source row each destination row reads, and the first any
    // destination row from it on reads.
    std::vector<int> last;
    std::vector<int> firstFrom;
    std::vector<bool> read;
    // The filtered rows held, by source row, and those let go, kept to be
    // filled again.
    std::map<int, std::vector<float>> filtered;
    std::vector<std::vector<float>> spare;
    int taken = 0;
    std::size_t next = 0;

    // Lets go of the filtered rows above `row`.
    void DropBefore(int row) {
        auto const end = filtered.lower_bound(row);
        for (auto it = filtered.begin(); it != end; ++it) spare.push_back(std::move(it->second));
        filtered.erase(filtered.begin(), end);
    }
};

template <class T>
SincScaleAsRowsCome<T>::SincScaleAsRowsCome(Image<T>& dst, IntRect const& sourceBounds,
                                            int channels, IntRect const& srcRect,
                                            IntRect const& dstRect, SincPass const& pass)
    : SincScaleAsRowsCome(
          dst.Bounds(), [&dst](int y) { return dst.At(dst.Bounds().left, y); }, sourceBounds,
          channels, srcRect, dstRect, pass) {}

template <class T>
SincScaleAsRowsCome<T>::SincScaleAsRowsCome(IntRect const& region, RowAt rowAt,
                                            IntRect const& sourceBounds, int channels,
                                            IntRect const& srcRect, IntRect const& dstRect,
                                            SincPass const& pass)
    : state(std::make_unique<State>()) {
    constexpr int kTaps = State::kTaps;
    IntRect const& d = region;
    IntRect const& s = sourceBounds;
    auto const ratio = MappingRatios(srcRect, dstRect);
    state->region = region;
    state->rowAt = std::move(rowAt);
    state->sourceHeight = s.Height();
    // With nothing to read or no scale to map by, the destination is left as it is.
    if (d.IsEmpty() || s.IsEmpty() || !ratio) return;
    bool const kernelGiven = !pass.kernelSource.IsEmpty() && !pass.kernelDestination.IsEmpty();
    std::vector<float> const table = WindowedSincScaleTable(
        kernelGiven ? ScaleWideningFactor(pass.kernelSource, pass.kernelDestination)
                    : ScaleWideningFactor(srcRect, dstRect));
    std::vector<float> const passThrough =
        pass.direction == SincPass::kBoth ? std::vector<float>() : PassThroughScaleTable();
    std::vector<float> const& columnTable =
        pass.direction == SincPass::kVertical ? passThrough : table;
    std::vector<float> const& rowTable =
        pass.direction == SincPass::kHorizontal ? passThrough : table;
    state->channels = channels;
    state->rowLength = static_cast<std::size_t>(d.Width()) * channels;
    state->columns = ComputeColumnTaps<kTaps>(d, s, ratio->x, columnTable, ColumnStride(channels));
    state->wide.resize(static_cast<std::size_t>(state->columns.last - state->columns.first + 1) *
                       4);
    std::size_t const rows = static_cast<std::size_t>(d.Height());
    state->taps.resize(rows);
    state->weights.resize(rows);
    state->last.resize(rows);
    state->firstFrom.resize(rows);
    state->read.assign(static_cast<std::size_t>(s.Height()), false);
    for (std::size_t i = 0; i < rows; ++i) {
        int const y = d.top + static_cast<int>(i);
        auto const weighed =
            WeighTaps<kTaps>(static_cast<float>(static_cast<double>(y) * ratio->y), rowTable);
        state->weights[i] = weighed.weight;
        int most = 0;
        for (int k = 0; k < kTaps; ++k) {
            int const row = ReflectIntoSource(weighed.firstTap + k - s.top, s.Height());
            state->taps[i][k] = row;
            state->read[static_cast<std::size_t>(row)] = true;
            most = std::max(most, row);
        }
        state->last[i] = most;
    }
    int least = s.Height();
    for (std::size_t i = rows; i-- > 0;) {
        least = std::min(least, *std::min_element(state->taps[i].begin(), state->taps[i].end()));
        state->firstFrom[i] = least;
    }
}

template <class T>
SincScaleAsRowsCome<T>::~SincScaleAsRowsCome() = default;

template <class T>
int SincScaleAsRowsCome<T>::RowsTaken() const {
    return state->taken;
}

template <class T>
int SincScaleAsRowsCome<T>::FirstRowRead() const {
    return state->firstFrom.empty() ? state->sourceHeight : state->firstFrom.front();
}

template <class T>
int SincScaleAsRowsCome<T>::LastRowRead() const {
    return state->last.empty() ? -1 : *std::max_element(state->last.begin(), state->last.end());
}

template <class T>
bool SincScaleAsRowsCome<T>::Finished() const {
    return state->next >= state->last.size();
}

template <class T>
std::size_t SincScaleAsRowsCome<T>::BytesAtMost(int width, int channels, double rowsPerRow) {
    // The rows the taps of one destination row span and those the next
    // moves on by, filtered, a float to spare each; and the tapped columns
    // of one source row, four floats a pixel.
    double const rows = State::kTaps + std::ceil(std::max(rowsPerRow, 1.0)) + 1.0;
    std::size_t const row =
        (std::size_t(std::max(width, 0)) * std::size_t(channels) + 1) * sizeof(float);
    return std::size_t(rows) * row +
           std::size_t(std::max(width, 0) * std::max(rowsPerRow, 1.0) + State::kTaps) * 4 *
               sizeof(float);
}

template <class T>
void SincScaleAsRowsCome<T>::Skip(int count) {
    // Never past a row the region reads.
    state->taken = std::max(state->taken, std::min(FirstRowRead(), state->taken + count));
}

template <class T>
int SincScaleAsRowsCome<T>::FirstColumnRead() const {
    return state->channels > 0 ? state->columns.first : 0;
}

template <class T>
int SincScaleAsRowsCome<T>::LastColumnRead() const {
    return state->channels > 0 ? state->columns.last : -1;
}

template <class T>
void SincScaleAsRowsCome<T>::Push(T const* row) {
    PushColumns(state->channels > 0
                    ? row + static_cast<std::ptrdiff_t>(state->columns.first) * state->channels
                    : row);
}

template <class T>
void SincScaleAsRowsCome<T>::PushColumns(T const* columns) {
    constexpr int kTaps = State::kTaps;
    State& s = *state;
    if (s.taken >= s.sourceHeight) return;
    int const index = s.taken++;
    if (s.next >= s.last.size()) return;
    if (s.read[static_cast<std::size_t>(index)]) {
        std::vector<float>& out = s.filtered[index];
        if (out.empty() && !s.spare.empty()) {
            out = std::move(s.spare.back());
            s.spare.pop_back();
        }
        // A float to spare past the samples, as in the ring.
        out.resize(s.rowLength + 1);
        FilterTappedColumns<kTaps>(columns, s.channels, s.columns, s.wide.data(), out.data());
    }
    while (s.next < s.last.size() && s.last[s.next] <= index) {
        std::array<float*, kTaps> window;
        for (int k = 0; k < kTaps; ++k) window[k] = s.filtered[s.taps[s.next][k]].data();
        CombineRows<kTaps>(window, s.weights[s.next], s.rowLength,
                           s.rowAt(s.region.top + static_cast<int>(s.next)));
        ++s.next;
        if (s.next < s.firstFrom.size()) {
            s.DropBefore(s.firstFrom[s.next]);
        } else {
            s.filtered.clear();
            s.spare.clear();
        }
    }
}

template class SincScaleAsRowsCome<unsigned char>;
template class SincScaleAsRowsCome<unsigned short>;
template class SincScaleAsRowsCome<float>;

#define VELMO_INSTANTIATE_TAP_SCALERS(T)                                                     \
    template void ScaleImage4tap(Image<T>&, Image<T> const&, IntRect const&, IntRect const&, \
                                 std::vector<float> const&);                                 \
    template void ScaleImage8tap(Image<T>&, Image<T> const&, IntRect const&, IntRect const&, \
                                 std::vector<float> const&);
VELMO_INSTANTIATE_TAP_SCALERS(unsigned char)
VELMO_INSTANTIATE_TAP_SCALERS(unsigned short)
VELMO_INSTANTIATE_TAP_SCALERS(float)
#undef VELMO_INSTANTIATE_TAP_SCALERS

}  // namespace ZkImageUtils
