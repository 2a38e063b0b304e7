// ScaleImage of a 24-megapixel float image with every interpolation, in
// source megapixels per second, shrinking each side to a given percentage.
#include "BenchImages.h"
#include "imaging/ScaleImage.h"

namespace {

void BM_ScaleImage(benchmark::State& state) {
    auto const interpolation = static_cast<ZkImageUtils::Interpolation>(state.range(0));
    int const percent = static_cast<int>(state.range(1));
    Image<float> const& photo = TwentyFourMegapixelImage();
    IntRect const& src = photo.Bounds();
    IntRect const dstRect{0, 0, src.Width() * percent / 100, src.Height() * percent / 100};
    Image<float> dst(photo.organization, dstRect);
    for (auto _ : state) {
        ZkImageUtils::ScaleImage(dst, photo, src, dstRect, interpolation);
        benchmark::DoNotOptimize(dst.Data());
    }
    ReportMegapixelsPerSecond(state, src);
}

}  // namespace

BENCHMARK(BM_ScaleImage)
    ->ArgNames({"interpolation", "percent"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {50, 80}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
