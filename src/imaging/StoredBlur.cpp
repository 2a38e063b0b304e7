#include "imaging/StoredBlur.h"

#include <algorithm>

#include "imaging/BandsProgress.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ParallelFor.h"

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
    int const count = (rect.Height() + rows - 1) / rows;
    BandsProgress progress(sink, from, to, rect.Height());
    ParallelFor(count, std::max(1, threads), [&](int i) {
        tester.TestThrow();
        IntRect const band(rect.left, rect.top + i * rows, rect.right,
                           std::min(rect.bottom, rect.top + (i + 1) * rows));
        work(band);
        progress.Done(band.Height());
    });
}

void BlurStoredPlane(PlaneStore& store, int plane, IntRect const& rows, double sigma,
                     AbortTester const& tester, ProgressUpdateSink* sink, double from, double to,
                     int threads, StoreBands const& bands,
                     std::function<void(Image<float>&)> const& fill) {
    RecursiveBlurPasses const passes(sigma, true, rows);
    PixelOrganization const one = PixelOrganization::SingleChannel();
    double const middle = passes.Filters() ? (from + to) / 2.0 : to;
    if (fill || passes.Filters()) {
        EachStoreBand(rows, threads, bands, tester, sink, from, middle, [&](IntRect const& band) {
            Image<float> samples(one, band);
            if (fill) {
                fill(samples);
            } else {
                store.Read(plane, band, samples, 0);
            }
            passes.Rows(samples, tester);
            store.Write(plane, band, samples, 0);
        });
    }
    if (!passes.Filters()) {
        if (sink) sink->Update(to);
        return;
    }
    int const columns = StripColumns(bands);
    int const count = (rows.Width() + columns - 1) / columns;
    BandsProgress progress(sink, middle, to, rows.Width());
    ParallelFor(count, std::max(1, threads), [&](int i) {
        tester.TestThrow();
        IntRect const strip(rows.left + i * columns, rows.top,
                            std::min(rows.right, rows.left + (i + 1) * columns), rows.bottom);
        Image<float> samples(one, strip);
        store.Read(plane, strip, samples, 0);
        passes.Columns(samples, tester);
        store.Write(plane, strip, samples, 0);
        progress.Done(strip.Width());
    });
}

std::size_t StoredBlurBytes(IntRect const& rows, double sigma, int threads,
                            StoreBands const& bands) {
    if (rows.IsEmpty()) return 0;
    RecursiveBlurPasses const passes(sigma, true, rows);
    std::size_t const band = static_cast<std::size_t>(rows.Width()) *
                                 static_cast<std::size_t>(std::max(1, bands.rows)) * sizeof(float) +
                             passes.RowLinesBytes();
    std::size_t const strip =
        static_cast<std::size_t>(std::min(rows.Width(), StripColumns(bands))) *
            static_cast<std::size_t>(rows.Height()) * sizeof(float) +
        passes.ColumnLinesBytes();
    return static_cast<std::size_t>(std::max(1, threads)) * std::max(band, strip);
}
