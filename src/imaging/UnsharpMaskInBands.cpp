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
    // A band's results wait until the next band has read the rows around it.
    std::optional<Image<T>> waiting;
    IntRect waitingRows;
    for (int i = 0; i < count; ++i) {
        IntRect const own(b.left, b.top + i * rows, b.right,
                          std::min(b.bottom, b.top + (i + 1) * rows));
        IntRect const held = own.Expanded(bands.reach).Intersection(b);
        Image<T> band(image.organization, held);
        CopyRows(image, band, held, threads);
        double const step = (to - from) / count;
        UnsharpMask(Image<T>(image, held), band, own, sigma, amount, threshold, brightnessOnly,
                    tester, sink, from + i * step, from + (i + 1) * step, threads);
        if (waiting) CopyRows(*waiting, image, waitingRows, threads);
        waiting.emplace(std::move(band));
        waitingRows = own;
    }
    CopyRows(*waiting, image, waitingRows, threads);
}

template void UnsharpMaskInBands(Image<float>&, double, double, double, bool, AbortTester&,
                                 ProgressUpdateSink*, double, double, int);

}  // namespace ZkImageUtils
