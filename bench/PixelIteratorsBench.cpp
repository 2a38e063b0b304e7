// The cost of walking pixels with the iterators, against a plain loop over
// the same rows, and of cutting a block into task tiles.
#include <benchmark/benchmark.h>

#include "imaging/Image.h"

namespace {

// Four million pixels in the square image, enough for the walking to dominate the setup of an
// iterator.
constexpr int kSide = 2000;

Image<float> MakeImage() {
    Image<float> image(PixelOrganization(kColorSpaceRGB, 3, true), {0, 0, kSide, kSide});
    for (int y = 0; y < kSide; ++y) {
        // Four samples per pixel here, the three colours and one more, so the row is filled to its
        // end.
        for (int x = 0; x < kSide * 4; ++x) image.At(0, y)[x] = 0.5f;
    }
    return image;
}

struct NullSink : ProgressUpdateSink {
    // Marking the fraction as used keeps the compiler from dropping the progress reports, which
    // are part of the iterators' cost.
    void Update(double fraction) override { benchmark::DoNotOptimize(fraction); }
};

void RowIterator(benchmark::State& state) {
    Image<float> image = MakeImage();
    NullSink sink;
    for (auto _ : state) {
        Image<float>::LeftToRightTopToBottomIterator it(image);
        // Changes a single sample per pixel, so that the time is mostly that of the walking.
        for (it.Start(&sink, 0, 1); it.Iterating(); it++) it.pixel.values[1] *= 1.0001f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(RowIterator)->Unit(benchmark::kMillisecond);

void ColumnIterator(benchmark::State& state) {
    Image<float> image = MakeImage();
    NullSink sink;
    for (auto _ : state) {
        // The same work in column order: each step down skips a full row, at least 2000 x 4 floats
        // or 32,000 bytes, which is far harder on the cache.
        Image<float>::TopToBottomLeftToRightIterator it(image);
        for (it.Start(&sink, 0, 1); it.Iterating(); it++) it.pixel.values[1] *= 1.0001f;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(ColumnIterator)->Unit(benchmark::kMillisecond);

// The baseline: it changes the same sample as the iterators but reports no progress.
void PlainRowLoop(benchmark::State& state) {
    Image<float> image = MakeImage();
    for (auto _ : state) {
        for (int y = 0; y < kSide; ++y) {
            float* p = image.At(0, y);
            for (int x = 0; x < kSide; ++x, p += image.pixelStep) p[1] *= 1.0001f;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(PlainRowLoop)->Unit(benchmark::kMillisecond);

void DivideIntoSquares(benchmark::State& state) {
    IntRect const block(0, 0, 2000, 1700);
    for (auto _ : state) {
        // One iteration makes 64 divisions, for 1 to 64 squares, so the reported time is that of
        // all 64 together.
        for (unsigned n = 1; n <= 64; ++n) benchmark::DoNotOptimize(block.DivideIntoSquares(n));
    }
}
BENCHMARK(DivideIntoSquares);

}  // namespace
