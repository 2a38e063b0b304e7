/*
 * Blurs one plane of a store without holding it whole in memory, by two passes over pieces of it.
 * Bands of full rows are read or filled, blurred along the rows and written back; then strips of
 * full columns are read, blurred downwards and written back or handed to the caller's finish. The
 * second pass depends on the first having stored every band, since a strip crosses them all. The
 * band and strip shapes computed here also size the buffers and the memory estimate, so the three
 * must change together.
 */
#include "imaging/StoredBlur.h"

#include <algorithm>

#include "imaging/BandsProgress.h"
#include "imaging/GaussianBlur.h"
#include "imaging/HostMemory.h"
#include "imaging/ParallelFor.h"
#include "imaging/PassBuffers.h"

namespace {

// The columns of each strip, at least one.
int StripColumns(StoreBands const& bands) {
    return std::max(1, bands.columns);
}

}  // namespace

void EachStoreBand(IntRect const& rect, int threads, StoreBands const& bands,
                   AbortTester const& tester, ProgressUpdateSink* sink, double from, double to,
                   std::function<void(IntRect const&)> const& work) {
    if (rect.IsEmpty()) return;
    int const rows = std::max(1, bands.rows);
    // Rounded up, so a remainder gets a band of its own: 10 rows in bands of 4 make 3 bands, of 4,
    // 4 and 2 rows.
    int const count = (rect.Height() + rows - 1) / rows;
    BandsProgress progress(sink, from, to, rect.Height());
    ParallelFor(count, std::max(1, threads), [&](int i) {
        tester.TestThrow();
        IntRect const band(rect.left, rect.top + i * rows, rect.right,
                           std::min(rect.bottom, rect.top + (i + 1) * rows));
        work(band);
        // Counted in rows, not bands, so a short last band moves the progress by its own share and
        // the sum comes to the rect's height.
        progress.Done(band.Height());
    });
}

IntRect StoredBand(IntRect const& rows, StoreBands const& bands) {
    return IntRect(rows.left, rows.top, rows.right,
                   std::min(rows.bottom, rows.top + std::max(1, bands.rows)));
}

IntRect StoredStrip(IntRect const& rows, StoreBands const& bands) {
    return IntRect(rows.left, rows.top, std::min(rows.right, rows.left + StripColumns(bands)),
                   rows.bottom);
}

void BlurStoredPlane(PlaneStore& store, int plane, IntRect const& rows, double sigma,
                     AbortTester const& tester, ProgressUpdateSink* sink, double from, double to,
                     int threads, StoreBands const& bands,
                     std::function<void(Image<float>&)> const& fill,
                     std::function<void(Image<float>&)> const& finish) {
    if (rows.IsEmpty()) return;
    // Set up for all of rows, not for a band or strip, because the pieces must come out as parts
    // of one blur over that whole area.
    RecursiveBlurPasses const passes(sigma, true, rows);
    PixelOrganization const one = PixelOrganization::SingleChannel();
    // The strips are needed to blur the columns or to feed finish. With neither, the row pass has
    // the whole progress range to itself.
    bool const down = passes.Filters() || finish;
    double const middle = down ? (from + to) / 2.0 : to;
    // With nothing to fill in and nothing to filter, this pass would write back what it read, so
    // it is left out.
    if (fill || passes.Filters()) {
        PassBuffers buffers(one, StoredBand(rows, bands));
        PassKept<RecursiveBlurPasses::RowLines> lines;
        EachStoreBand(rows, threads, bands, tester, sink, from, middle, [&](IntRect const& band) {
            buffers.With(band, [&](Image<float>& samples) {
                if (fill) {
                    fill(samples);
                } else {
                    store.Read(plane, band, samples, 0);
                }
                if (passes.Filters()) {
                    lines.With([&] { return passes.MakeRowLines(); },
                               [&](auto& filter) { passes.Rows(samples, filter, tester); });
                }
                store.Write(plane, band, samples, 0);
            });
        });
    }
    // Reports the end here because the row pass may have been skipped too, in which case no band
    // has moved the progress.
    if (!down) {
        if (sink) sink->Update(to);
        return;
    }
    int const columns = StripColumns(bands);
    int const count = (rows.Width() + columns - 1) / columns;
    BandsProgress progress(sink, middle, to, rows.Width());
    // Sized for the first strip, the widest; the row pass's buffers and filter lines have already
    // gone out of scope.
    PassBuffers buffers(one, StoredStrip(rows, bands));
    PassKept<RecursiveBlurPasses::ColumnLines> lines;
    ParallelFor(count, std::max(1, threads), [&](int i) {
        tester.TestThrow();
        IntRect const strip(rows.left + i * columns, rows.top,
                            std::min(rows.right, rows.left + (i + 1) * columns), rows.bottom);
        buffers.With(strip, [&](Image<float>& samples) {
            store.Read(plane, strip, samples, 0);
            if (passes.Filters()) {
                lines.With([&] { return passes.MakeColumnLines(); },
                           [&](auto& filter) { passes.Columns(samples, filter, tester); });
            }
            if (finish) {
                finish(samples);
            } else {
                store.Write(plane, strip, samples, 0);
            }
        });
        progress.Done(strip.Width());
    });
}

std::size_t StoredBlurBytes(IntRect const& rows, double sigma, int threads, StoreBands const& bands,
                            std::size_t finishBytes) {
    if (rows.IsEmpty()) return 0;
    RecursiveBlurPasses const passes(sigma, true, rows);
    // Each buffer at the address space it takes.
    auto const floats = [](IntRect const& rect) {
        return static_cast<std::size_t>(host_mapped_length(static_cast<std::size_t>(rect.Width()) *
                                                           static_cast<std::size_t>(rect.Height()) *
                                                           sizeof(float)));
    };
    std::size_t const band = floats(StoredBand(rows, bands)) + passes.RowLinesBytes();
    std::size_t const strip =
        floats(StoredStrip(rows, bands)) + passes.ColumnLinesBytes() + finishBytes;
    // The larger of the two, not their sum, since the passes never hold their buffers at the same
    // time. What finish needs counts once per thread and only beside a strip.
    return static_cast<std::size_t>(std::max(1, threads)) * std::max(band, strip);
}
