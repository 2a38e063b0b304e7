#include "imaging/UnsharpMaskInBands.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "imaging/GaussianBlur.h"
#include "imaging/ParallelFor.h"
#include "imaging/UnsharpMask.h"

namespace ZkImageUtils {

namespace {

// Bands are at least this tall, and four reaches: the rows blurred again
// around them then cost little against their own, and an image that is not
// much taller than that is sharpened whole, as fast as ever.
constexpr int kBandRowsAtLeast = 1024;

// The rows of `rect` from one image into another of the same layout.
void CopyRows(Image<float> const& from, Image<float>& to, IntRect const& rect, int threads) {
    std::size_t const rowBytes =
        static_cast<std::size_t>(rect.Width()) * from.pixelStep * sizeof(float);
    ForEachRowBand(
        rect, threads,
        [&](IntRect const& band) {
            for (int y = band.top; y < band.bottom; ++y) {
                std::memcpy(to.At(rect.left, y), from.At(rect.left, y), rowBytes);
            }
        },
        kFineRowBandsPerThread);
}

}  // namespace

UnsharpBands UnsharpBands::For(double sigma) {
    int const reach = GaussianBlurReach(sigma);
    return {.rows = std::max(kBandRowsAtLeast, 4 * reach), .reach = reach};
}

template <class T>
void UnsharpMaskInBands(Image<T>& image, double sigma, double amount, double threshold,
                        bool brightnessOnly, AbortTester& tester, ProgressUpdateSink* sink,
                        double from, double to, int threads) {
    IntRect const& b = image.Bounds();
    UnsharpBands const bands = UnsharpBands::For(sigma);
    int const count = bands.Cut(b.Height()) ? (b.Height() + bands.rows - 1) / bands.rows : 1;
    int const rows = (b.Height() + count - 1) / count;
    auto const own = [&](int i) {
        return IntRect(b.left, b.top + i * rows, b.right,
                       std::min(b.bottom, b.top + (i + 1) * rows));
    };
    // Rows above the band being worked are written back already: those the
    // band reads are kept as they were, in `above`.
    std::optional<Image<T>> above;
    IntRect aboveRows;
    auto const asTheyWere = [&](IntRect const& rect, Image<T>& to, int ownTop) {
        IntRect const kept = rect.Intersection(aboveRows);
        if (!kept.IsEmpty()) CopyRows(*above, to, kept, threads);
        IntRect rest = rect;
        rest.top = std::max(rect.top, ownTop);
        if (!rest.IsEmpty()) CopyRows(image, to, rest, threads);
    };
    for (int i = 0; i < count; ++i) {
        IntRect const rect = own(i);
        IntRect const held = rect.Expanded(bands.reach).Intersection(b);
        Image<T> band(image.organization, held);
        asTheyWere(held, band, rect.top);
        double const step = (to - from) / count;
        // The sharpening reads the source within its own rows only, which are
        // as they were in the image.
        UnsharpMask(Image<T>(image, held), band, rect, sigma, amount, threshold, brightnessOnly,
                    tester, sink, from + i * step, from + (i + 1) * step, threads);
        if (i + 1 < count) {
            IntRect const next = own(i + 1).Expanded(bands.reach).Intersection(b);
            IntRect const nextAbove(b.left, next.top, b.right, rect.bottom);
            if (nextAbove.Intersection(aboveRows).IsEmpty()) above.reset();
            Image<T> kept(image.organization, nextAbove);
            asTheyWere(nextAbove, kept, rect.top);
            above.emplace(std::move(kept));
            aboveRows = nextAbove;
        }
        CopyRows(band, image, rect, threads);
    }
}

template void UnsharpMaskInBands(Image<float>&, double, double, double, bool, AbortTester&,
                                 ProgressUpdateSink*, double, double, int);

}  // namespace ZkImageUtils
