/*
 * Scales an image in two passes, first along the rows into an intermediate image and then along
 * its columns into the destination. The public functions differ in the kernel they pass and in the
 * rectangle that holds the taps; ScaleSeparable does the rest. A kernel supplies the number of
 * taps, the offset of the first one, Weigh to fill the weights for a position, and Combine to turn
 * samples and weights into a value. Taps and weights are worked out once per column and row before
 * any pixel is read.
 */
#include "imaging/ScaleImageSeparable.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/SampleRange.h"
#include "imaging/ScaleKernelTables.h"
#include "imaging/ScaleMapping.h"

namespace ZkImageUtils {

namespace {

// trunc(v + 0.5) held within the sample range; NaN counts as 0.
template <class T>
T RoundedHeldSample(float v) {
    constexpr float kFullScale = FullScale<T>();
    float const u = v + 0.5f;
    // Written as a negated test because NaN fails every ordered comparison and would otherwise
    // reach the cast. Table kernels with negative weights can overshoot, so both ends must be
    // held: 260 is stored as 255 in 8 bits, and -3 as 0.
    if (!(u > 0.0f)) return 0;
    return static_cast<T>(u > kFullScale ? kFullScale : u);
}

// Index into a kScaleTableSize table, truncated and held within the table.
int TableIndex(float scaled) {
    // A distance beyond the table's reach takes the last entry, which for the cubic and Lanczos
    // tables is practically zero, so such a tap adds next to nothing.
    constexpr float kLast = kScaleTableSize - 1;
    if (!(scaled > 0.0f)) return 0;
    return static_cast<int>(scaled < kLast ? scaled : kLast);
}

class BilinearKernel {
public:
    static constexpr int kTaps = 2;
    static constexpr int kFirst = 0;

    // weight[0] carries the fraction; the combination is not a weighted sum.
    void Weigh(float p, int c, float* weight) const {
        weight[0] = std::fabs(p - static_cast<float>(c));
    }
    float Combine(float const* s, float const* weight) const {
        // The step from the first sample is cut towards zero: 10 and 13 at fraction 0.5 give 10 +
        // trunc(1.5) = 11, while 13 and 10 give 13 + trunc(-1.5) = 12. For integer samples the
        // result is whole, so the later rounding does not change it.
        return s[0] + std::trunc((s[1] - s[0]) * weight[0]);
    }
};

// Weights looked up by tap distance: index = distance / reach × 9999, the
// table spanning distances 0 to reach.
template <int Taps>
class TableKernel {
public:
    static constexpr int kTaps = Taps;
    // Puts as many taps on either side of a position between c and c + 1: c - 1 to c + 2 for four
    // taps, c - 3 to c + 4 for eight.
    static constexpr int kFirst = Taps == 4 ? -1 : -3;

    // reach must be the distance in source pixels at the table's last entry, or the lookups read
    // weights for the wrong distances.
    TableKernel(std::vector<float> table, float reach) : table(std::move(table)), reach(reach) {}

    void Weigh(float p, int c, float* weight) const {
        for (int k = 0; k < Taps; ++k) {
            // For the cubic table and p = 2.25, c is 2 and the taps 1 to 4 lie at distances 1.25,
            // 0.25, 0.75 and 1.75. The second one reads index 0.25 / 2 × 9999 = 1249.875, cut to
            // 1249.
            float const distance = std::fabs(p - static_cast<float>(c + kFirst + k));
            weight[k] = table[TableIndex(distance / reach * (kScaleTableSize - 1))];
        }
    }
    float Combine(float const* s, float const* weight) const {
        float sum = 0.0f;
        for (int k = 0; k < Taps; ++k) sum += weight[k] * s[k];
        return sum;
    }

private:
    std::vector<float> table;
    float reach;
};

// sinc(t) sinc(t / 2) / stretch at t = 2i / 9999.
std::vector<float> LanczosTable(int stretch) {
    constexpr double kPi = 3.141592654;
    auto const sinc = [](double s) { return s == 0.0 ? 1.0 : std::sin(kPi * s) / (kPi * s); };
    std::vector<float> table(kScaleTableSize);
    for (int i = 0; i < kScaleTableSize; ++i) {
        double const t = 2.0 * i / (kScaleTableSize - 1);
        // Stretching brings about `stretch` times as many pixels under the curve, so the division
        // keeps the sum of the weights near 1.
        table[i] = static_cast<float>(sinc(t) * sinc(t / 2.0) / stretch);
    }
    return table;
}

// The taps of one destination column (or row) and their weights.
template <int Taps>
struct AxisTaps {
    int tap[Taps];
    float weight[Taps];
};

// Taps around p, each held within [low, high] and then within [low2, high2].
template <class Kernel>
AxisTaps<Kernel::kTaps> TapsAt(Kernel const& kernel, float p, int low, int high, int low2,
                               int high2) {
    AxisTaps<Kernel::kTaps> taps{};
    int const c = static_cast<int>(p);
    // Weights come from the taps' places before they are held, so an edge pixel standing in for
    // several taps collects the weight of each.
    kernel.Weigh(p, c, taps.weight);
    for (int k = 0; k < Kernel::kTaps; ++k) {
        // The second range wins where the two disagree, as it marks what can really be read. At
        // the right edge of pixels 0 to 9, c = 9 with four taps gives 8, 9, 9, 9.
        taps.tap[k] = std::clamp(std::clamp(c + Kernel::kFirst + k, low, high), low2, high2);
    }
    return taps;
}

// The two passes shared by the scalers; tapBounds is where taps are held.
template <class T, class Kernel>
void ScaleSeparable(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                    IntRect const& dstRect, IntRect const& tapBounds, Kernel const& kernel) {
    std::optional<ScaleRatios> const ratios = MappingRatios(srcRect, dstRect);
    IntRect const& db = dst.Bounds();
    IntRect const& sb = src.Bounds();
    if (!ratios || srcRect.IsEmpty() || db.IsEmpty() || sb.IsEmpty()) return;
    constexpr int kTaps = Kernel::kTaps;
    int const channels = dst.organization.totalChannels;
    // Already has the destination's columns but still the rows of srcRect, both in absolute
    // coordinates. Having the sample type, it stores the first pass rounded and clamped.
    Image<T> mid(dst.organization, IntRect{db.left, srcRect.top, db.right, srcRect.bottom});

    std::vector<AxisTaps<kTaps>> columns;
    columns.reserve(db.Width());
    for (int x = db.left; x < db.right; ++x) {
        // Uses the absolute x, not the offset within dst, so a tile gets the same positions as the
        // whole picture. At a ratio of 0.5, x = 7 falls on 3.5, between source pixels 3 and 4.
        float const p = static_cast<float>(x * ratios->x);
        // Column taps read src directly, so the last hold is the image's own bounds.
        columns.push_back(
            TapsAt(kernel, p, tapBounds.left, tapBounds.right - 1, sb.left, sb.right - 1));
    }
    std::vector<AxisTaps<kTaps>> rows;
    rows.reserve(db.Height());
    for (int y = db.top; y < db.bottom; ++y) {
        float const p = static_cast<float>(y * ratios->y);
        // Row taps read the intermediate image, which has the rows of srcRect and no others;
        // holding them to the source bounds instead could index outside it.
        rows.push_back(TapsAt(kernel, p, tapBounds.top, tapBounds.bottom - 1, srcRect.top,
                              srcRect.bottom - 1));
    }

    // Rows of a srcRect reaching past the image repeat its edge rows, as the
    // taps do, rather than being read from beyond it.
    float s[kTaps];
    for (int y = srcRect.top; y < srcRect.bottom; ++y) {
        int const row = std::clamp(y, sb.top, sb.bottom - 1);
        for (int x = db.left; x < db.right; ++x) {
            AxisTaps<kTaps> const& taps = columns[x - db.left];
            T* out = mid.At(x, y);
            for (int ch = 0; ch < channels; ++ch) {
                for (int k = 0; k < kTaps; ++k) s[k] = src.At(taps.tap[k], row)[ch];
                out[ch] = RoundedHeldSample<T>(kernel.Combine(s, taps.weight));
            }
        }
    }
    // The vertical pass needs the finished intermediate image, since a destination row may draw on
    // several of its rows.
    for (int x = db.left; x < db.right; ++x) {
        for (int y = db.top; y < db.bottom; ++y) {
            AxisTaps<kTaps> const& taps = rows[y - db.top];
            T* out = dst.At(x, y);
            for (int ch = 0; ch < channels; ++ch) {
                for (int k = 0; k < kTaps; ++k) s[k] = mid.At(x, taps.tap[k])[ch];
                out[ch] = RoundedHeldSample<T>(kernel.Combine(s, taps.weight));
            }
        }
    }
}

}  // namespace

template <class T>
void ScaleImageBilinear(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                        IntRect const& dstRect) {
    // Passing srcRect as the tap bounds keeps pixels beside the rectangle from bleeding into the
    // result.
    ScaleSeparable(dst, src, srcRect, dstRect, srcRect, BilinearKernel());
}

template <class T>
void ScaleImageBicubic(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                       IntRect const& dstRect) {
    TableKernel<4> const kernel(CubicScaleTable(), 2.0f);
    // With the whole image as tap bounds, horizontal taps may use pixels beside srcRect; vertical
    // ones are still held to its rows.
    ScaleSeparable(dst, src, srcRect, dstRect, src.Bounds(), kernel);
}

template <class T>
void ScaleImageLanczos(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                       IntRect const& dstRect, int stretch) {
    // Must come before the table is built, which divides by stretch.
    stretch = std::max(stretch, 1);
    // The table runs to t = 2, where t is the distance divided by stretch, so it reaches 2 ×
    // stretch pixels. With a stretch of 2, a tap 1 pixel away reads t = 0.5.
    TableKernel<8> const kernel(LanczosTable(stretch), 2.0f * static_cast<float>(stretch));
    ScaleSeparable(dst, src, srcRect, dstRect, src.Bounds(), kernel);
}

template void ScaleImageBilinear<unsigned char>(Image<unsigned char>&, Image<unsigned char> const&,
                                                IntRect const&, IntRect const&);
template void ScaleImageBilinear<unsigned short>(Image<unsigned short>&,
                                                 Image<unsigned short> const&, IntRect const&,
                                                 IntRect const&);
template void ScaleImageBicubic<unsigned char>(Image<unsigned char>&, Image<unsigned char> const&,
                                               IntRect const&, IntRect const&);
template void ScaleImageBicubic<unsigned short>(Image<unsigned short>&,
                                                Image<unsigned short> const&, IntRect const&,
                                                IntRect const&);
template void ScaleImageLanczos<unsigned char>(Image<unsigned char>&, Image<unsigned char> const&,
                                               IntRect const&, IntRect const&, int);
template void ScaleImageLanczos<unsigned short>(Image<unsigned short>&,
                                                Image<unsigned short> const&, IntRect const&,
                                                IntRect const&, int);

}  // namespace ZkImageUtils
