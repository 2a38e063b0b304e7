// Gaussian blur of a 24-megapixel float image, in megapixels per second:
// the direct kernel (sigma below 0.5) and the recursive filter.
#include "BenchImages.h"
#include "imaging/GaussianBlur.h"

namespace {

void BM_GaussianBlur(benchmark::State& state) {
    double const sigma = static_cast<double>(state.range(0)) / 100.0;
    Image<float> const& photo = TwentyFourMegapixelImage();
    Image<float> image(photo.organization, photo.Bounds());
    image.buffer.CopyFrom(photo.Bounds(), photo.buffer);
    NeverAbort tester;
    for (auto _ : state) {
        GaussianBlur(image, sigma, tester, true, nullptr, 0.0, 1.0);
        benchmark::DoNotOptimize(image.Data());
    }
    ReportMegapixelsPerSecond(state, image.Bounds());
}

}  // namespace

// Sigma in hundredths of a pixel.
BENCHMARK(BM_GaussianBlur)
    ->ArgName("sigma%")
    ->Arg(30)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
