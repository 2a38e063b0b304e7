// The per-pixel film steps of this library: a tone curve with every
// adjustment, sampled as the curve panel does and applied to rows as a render
// does, and a picture layer stretched (and turned) over a render tile.
#include <memory>
#include <vector>

#include "BenchImages.h"
#include "effects/PreparedToneCurve.h"
#include "effects/ToneCurve.h"
#include "effects/layers/SingleLayer.h"

namespace {

constexpr int kSamples = 1 << 20;

ToneCurve AdjustedCurve() {
    ToneCurve curve;
    curve.Reset(ToneCurve::kAllChannels);
    for (float x : {0.2f, 0.4f, 0.6f, 0.8f}) curve.AddControlPoint(ToneCurve::kMaster, x, {x * x});
    curve.SetContrast(ToneCurve::kMaster, 0.3f);
    curve.SetShadows(ToneCurve::kMaster, 0.2f);
    curve.SetMidtones(ToneCurve::kMaster, -0.1f);
    curve.SetHighlights(ToneCurve::kMaster, 0.4f);
    return curve;
}

void BM_ToneCurveSample(benchmark::State& state) {
    ToneCurve curve = AdjustedCurve();
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kSamples; ++i)
            sum += curve.Sample(ToneCurve::kMaster, i * (1.0f / kSamples));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["Msamples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSamples / 1e6, benchmark::Counter::kIsRate);
}

void BM_PreparedToneCurve(benchmark::State& state) {
    PreparedToneCurve const curve(AdjustedCurve());
    std::vector<float> row(kSamples);
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) row[i] = i * (1.0f / kSamples);
        curve.Apply({ToneCurve::kMaster}, row.data(), 1, kSamples);
        benchmark::DoNotOptimize(row.data());
    }
    state.counters["Msamples/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kSamples / 1e6, benchmark::Counter::kIsRate);
}

// A 1000 x 1000 tile of a 6000 x 4000 area; the picture is portrait, so it
// turns unless the layer forbids it.
void BM_LayerComposite(benchmark::State& state) {
    auto picture = std::make_shared<Image<unsigned char> >(
        PixelOrganization(kColorSpaceRGB, 3, true), IntRect(0, 0, 1200, 1800));
    for (int y = 0; y < 1800; ++y) {
        unsigned char* p = picture->At(0, y);
        for (int x = 0; x < 1200 * 4; ++x) p[x] = static_cast<unsigned char>((x * 7 + y) % 256);
    }
    SingleLayer layer;
    layer.SetPicture(picture);
    layer.SetVisible(true);
    layer.SetBlendMode(SingleLayer::kOverlay);
    layer.SetResizeMode(static_cast<int>(state.range(0)));
    IntRect const area(0, 0, 6000, 4000);
    IntRect const tile(2000, 1000, 3000, 2000);
    Image<float> image(PixelOrganization(kColorSpaceRGB, 3, false), tile);
    for (auto _ : state) {
        layer.Composite(area, image);
        benchmark::DoNotOptimize(image.Data());
    }
    ReportMegapixelsPerSecond(state, tile);
}

}  // namespace

BENCHMARK(BM_ToneCurveSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparedToneCurve)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerComposite)->ArgName("resize")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
