#include "imaging/UnsharpMaskInBands.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "imaging/GaussianBlur.h"
#include "imaging/HostMemory.h"
#include "imaging/ParallelFor.h"
#include "imaging/PassBuffers.h"
#include "imaging/StoredBlur.h"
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

// The bands an image of bounds b is cut into: `count` of `rows` rows, the
// last shorter.
struct BandCut {
    BandCut(IntRect const& b, UnsharpBands const& bands)
        : b(b),
          count(bands.Cut(b.Height()) ? (b.Height() + bands.rows - 1) / bands.rows : 1),
          rows((b.Height() + count - 1) / count) {}

    IntRect Own(int i) const {
        return IntRect(b.left, b.top + i * rows, b.right,
                       std::min(b.bottom, b.top + (i + 1) * rows));
    }

    IntRect const b;
    int const count;
    int const rows;
};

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
    BandCut const cut(b, bands);
    int const count = cut.count;
    auto const own = [&](int i) { return cut.Own(i); };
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

namespace {

// The rows the direct kernel reads around a band, and the bands it works
// with them: every sample of a band's rows comes out as the whole image's,
// its window mirrored at the image's edges alone.
IntRect DirectWindow(IntRect const& band, IntRect const& b, double sigma) {
    return band.Expanded(GaussianBlurReach(sigma)).Intersection(b);
}

// The largest of those windows: a band's rows and the kernel's on either
// side.
IntRect LargestDirectWindow(IntRect const& b, StoreBands const& storeBands, double sigma) {
    IntRect const band = StoredBand(b, storeBands);
    return IntRect(b.left, b.top, b.right,
                   std::min(b.bottom, band.bottom + 2 * GaussianBlurReach(sigma)));
}

// Sharpening whose blur is the direct kernel, on a store: each band of rows
// blurred with the rows its kernel reads around it, sharpened and written
// into the scratch planes, which then take the image's place, so that every
// band reads the image as it was.
void UnsharpMaskStoredDirect(PlaneStore& store, PixelOrganization const& layout, int scratch,
                             double sigma, double amount, double threshold, bool brightnessOnly,
                             AbortTester& tester, ProgressUpdateSink* sink, double from, double to,
                             int threads, StoreBands const& storeBands) {
    IntRect const& b = store.Bounds();
    IntRect const window = LargestDirectWindow(b, storeBands, sigma);
    PassBuffers sources(layout, window);
    PassBuffers results(layout, window);
    EachStoreBand(b, threads, storeBands, tester, sink, from, to, [&](IntRect const& band) {
        IntRect const read = DirectWindow(band, b, sigma);
        sources.With(read, [&](Image<float>& source) {
            results.With(read, [&](Image<float>& result) {
                store.ReadPixels(0, read, source);
                CopyRows(source, result, read, 1);
                GaussianBlur(result, sigma, tester, true, nullptr, 0.0, 1.0, 1);
                UnsharpMix(source, result, band, amount, threshold, brightnessOnly);
                store.WritePixels(scratch, band, Image<float>(result, band));
            });
        });
    });
    for (int c = 0; c < layout.totalChannels; ++c) store.Swap(c, scratch + c);
}

}  // namespace

void UnsharpMaskStored(PlaneStore& store, PixelOrganization const& layout, int scratch,
                       double sigma, double amount, double threshold, bool brightnessOnly,
                       AbortTester& tester, ProgressUpdateSink* sink, double from, double to,
                       int threads, StoreBands const& storeBands) {
    if (sigma >= 0.01 && sigma < kRecursiveBlurFrom) {
        UnsharpMaskStoredDirect(store, layout, scratch, sigma, amount, threshold, brightnessOnly,
                                tester, sink, from, to, threads, storeBands);
        return;
    }
    IntRect const& b = store.Bounds();
    UnsharpBands const bands = UnsharpBands::For(sigma);
    BandCut const cut(b, bands);
    int const channels = layout.totalChannels;
    // The results of the rows the next band reads above it, written once
    // that band has taken them as they were.
    std::optional<Image<float>> pending;
    IntRect const firstBand = StoredBand(b, storeBands);
    PassBuffers sources(layout, firstBand);
    PassBuffers results(layout, firstBand);
    for (int i = 0; i < cut.count; ++i) {
        IntRect const rect = cut.Own(i);
        IntRect const held = rect.Expanded(bands.reach).Intersection(b);
        double const step = (to - from) / cut.count;
        double const start = from + i * step;
        double const middle = start + step / 2.0;
        for (int c = 0; c < channels; ++c) {
            BlurStoredPlane(store, scratch + c, held, sigma, tester, sink,
                            start + (middle - start) * c / channels,
                            start + (middle - start) * (c + 1) / channels, threads, storeBands,
                            [&](Image<float>& band) { store.Read(c, band.Bounds(), band, 0); });
        }
        if (pending) {
            store.WritePixels(0, pending->Bounds(), *pending);
            pending.reset();
        }
        int const keptFrom =
            i + 1 < cut.count ? std::max(rect.top, cut.Own(i + 1).top - bands.reach) : rect.bottom;
        if (keptFrom < rect.bottom) {
            pending.emplace(layout, IntRect(b.left, keptFrom, b.right, rect.bottom));
        }
        EachStoreBand(rect, threads, storeBands, tester, sink, middle, start + step,
                      [&](IntRect const& band) {
                          sources.With(band, [&](Image<float>& source) {
                              results.With(band, [&](Image<float>& result) {
                                  store.ReadPixels(0, band, source);
                                  store.ReadPixels(scratch, band, result);
                                  UnsharpMix(source, result, band, amount, threshold,
                                             brightnessOnly);
                                  IntRect now = band;
                                  now.bottom = std::min(band.bottom, keptFrom);
                                  if (!now.IsEmpty()) store.WritePixels(0, now, result);
                                  IntRect later = band;
                                  later.top = std::max(band.top, keptFrom);
                                  if (!later.IsEmpty()) {
                                      for (int y = later.top; y < later.bottom; ++y) {
                                          std::memcpy(pending->At(b.left, y), result.At(b.left, y),
                                                      static_cast<std::size_t>(b.Width()) *
                                                          result.pixelStep * sizeof(float));
                                      }
                                  }
                              });
                          });
                      });
    }
    if (pending) store.WritePixels(0, pending->Bounds(), *pending);
}

std::size_t UnsharpMaskStoredBytes(IntRect const& image, PixelOrganization const& layout,
                                   double sigma, int threads, StoreBands const& storeBands) {
    if (image.IsEmpty()) return 0;
    if (sigma >= 0.01 && sigma < kRecursiveBlurFrom) {
        // A band's window as it was and as it is blurred on every thread,
        // and the direct kernel's scratch around it.
        IntRect const window = LargestDirectWindow(image, storeBands, sigma);
        std::size_t const samples = static_cast<std::size_t>(layout.totalChannels) * sizeof(float);
        std::size_t const around =
            host_mapped_length(static_cast<std::size_t>(window.Width() + 4) *
                               static_cast<std::size_t>(window.Height() + 4) * samples);
        std::size_t const own =
            host_mapped_length(static_cast<std::size_t>(window.Width()) *
                               static_cast<std::size_t>(window.Height()) * samples);
        return static_cast<std::size_t>(std::max(1, threads)) * (2 * own + around);
    }
    UnsharpBands const bands = UnsharpBands::For(sigma);
    BandCut const cut(image, bands);
    // The tallest band blurred, one with its reach on both sides.
    IntRect held = image;
    held.bottom = std::min(image.bottom, image.top + cut.rows + 2 * bands.reach);
    std::size_t const row = static_cast<std::size_t>(image.Width()) *
                            static_cast<std::size_t>(layout.totalChannels) * sizeof(float);
    auto const rows = [row](int count) {
        return static_cast<std::size_t>(host_mapped_length(static_cast<std::size_t>(count) * row));
    };
    // Each thread's source and result bands are kept from the first band's
    // mix to the last, beside every later band's blur, and the rows held
    // for the next band beside both.
    std::size_t const mix = static_cast<std::size_t>(std::max(1, threads)) * 2 *
                            rows(StoredBand(image, storeBands).Height());
    std::size_t const kept = rows(std::min(bands.reach, image.Height()));
    return kept + mix + StoredBlurBytes(held, sigma, threads, storeBands);
}

template void UnsharpMaskInBands(Image<float>&, double, double, double, bool, AbortTester&,
                                 ProgressUpdateSink*, double, double, int);

}  // namespace ZkImageUtils
