// The per-pixel colour and random work of the film grain: a round trip
// through HSB in single precision, and the generator's draws.
#include <benchmark/benchmark.h>

#include <vector>

#include "imaging/PseudoRandomSequence.h"
#include "imaging/ZkColorUtil.h"

namespace {

// 65,536 pixels, or 196,608 floats, per iteration.
constexpr int kPixels = 1 << 16;

void HSBRoundTripFloat(benchmark::State& state) {
    PseudoRandomSequence random(1);
    std::vector<float> pixels(kPixels * 3);
    // Starting from the same argument in every run gives each run the same input colours.
    for (float& v : pixels) v = random.Random_Float();
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i) {
            float* rgb = &pixels[i * 3];
            float hsb[3];
            ZkColorUtil::RGBtoHSB(rgb, hsb);
            // The result overwrites the input, so each iteration converts what the one before it
            // left, rounding included.
            ZkColorUtil::HSBtoRGB(hsb, rgb);
        }
        // Makes the writes to the pixels count as observed, so the compiler cannot drop the
        // conversions.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(HSBRoundTripFloat);

// The draw is a template parameter, so a lambda can be inlined and no indirect call is timed with
// it.
template <class Draw>
void Draws(benchmark::State& state, Draw draw) {
    PseudoRandomSequence random(1);
    for (auto _ : state) {
        for (int i = 0; i < kPixels; ++i) benchmark::DoNotOptimize(draw(random));
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK_CAPTURE(Draws, Float, [](PseudoRandomSequence& r) { return r.Random_Float(); });
BENCHMARK_CAPTURE(Draws, Double, [](PseudoRandomSequence& r) { return r.Random_Double(); });
BENCHMARK_CAPTURE(Draws, Gaussian, [](PseudoRandomSequence& r) { return r.Random_Gaussian(); });

}  // namespace
