#pragma once

#include <benchmark/benchmark.h>

#include "imaging/AbortTester.h"
#include "imaging/Image.h"

// A 24-megapixel RGB float photo (6000 x 4000) of smooth gradients and fine
// detail, built once per program.
inline Image<float> const& TwentyFourMegapixelImage() {
    static Image<float> const image = [] {
        Image<float> photo(PixelOrganization(kColorSpaceRGB, 3, false), IntRect{0, 0, 6000, 4000});
        for (int y = 0; y < 4000; ++y) {
            float* p = photo.At(0, y);
            for (int x = 0; x < 6000; ++x, p += 3) {
                p[0] = static_cast<float>(x) / 6000.0f;
                p[1] = static_cast<float>(y) / 4000.0f;
                p[2] = static_cast<float>((x * 7 + y * 13) % 256) / 255.0f;
            }
        }
        return photo;
    }();
    return image;
}

// Megapixels of the given size processed per second, over all iterations.
inline void ReportMegapixelsPerSecond(benchmark::State& state, IntRect const& area) {
    state.counters["MP/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * area.Width() * area.Height() / 1e6,
        benchmark::Counter::kIsRate);
}

// Never cancels.
class NeverAbort : public AbortTester {
public:
    bool Test() const override { return false; }
    void TestThrow() const override {}
};
