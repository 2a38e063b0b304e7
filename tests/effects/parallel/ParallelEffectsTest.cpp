// The film effects as render tasks apply them: one operation prepared for a
// render, applied to each square on eight threads at once; the squares must
// join into the pixels of one call over the whole area.
#include <gtest/gtest.h>

#include "effects/DustAndScratches.h"
#include "effects/EffectRender.h"
#include "effects/Vignette.h"
#include "imaging/EightThreads.h"

namespace {

using namespace imaging_test;

// Only reads, as the engine's tester does: every thread polls it.
NeverAbort const kNeverAbort;

TEST(ParallelEffects, VignetteOnEightThreadsMatchesOneCall) {
    IntRect const layer(0, 0, 240, 160);
    EffectRender<unsigned short> r(layer);
    r.Set("EXva"_key, 60).Set("EXvs"_key, -5).Set("EXvf"_key, 20).Set("EXrn"_key, 35);
    r.Set("EXda"_key, 70).Set("EXds"_key, 8).Set("RndS"_key, 9);
    VignetteOperation const vignette = Prepared<VignetteOperation>(r);
    Image<float> whole = PatternImage<float>(Rgb(), layer);
    RecordingSink sink;
    vignette.Apply(whole, OneRun(kNeverAbort, sink));
    Image<float> tiled = PatternImage<float>(Rgb(), layer);
    OnEightSquares(layer, [&](IntRect const& square) {
        Image<float> part(tiled, square);
        RecordingSink own;
        vignette.Apply(part, OneRun(kNeverAbort, own));
    });
    EXPECT_EQ(Samples(tiled), Samples(whole));
}

TEST(ParallelEffects, DustAndScratchesOnEightThreadsMatchOneCall) {
    IntRect const layer(0, 0, 3000, 2000);
    IntRect const area(1200, 800, 1440, 960);
    EffectRender<unsigned char> r(layer);
    r.Set("DSst"_key, 80).Set("DSsi"_key, 40).Set("DSss"_key, 80).Set("DSsl"_key, 60);
    r.Set("RndS"_key, 4);
    DustAndScratchesOperation const marks = Prepared<DustAndScratchesOperation>(r);
    Image<unsigned char> whole = PatternImage<unsigned char>(Rgb(), area);
    RecordingSink sink;
    marks.Apply(whole, OneRun(kNeverAbort, sink));
    Image<unsigned char> tiled = PatternImage<unsigned char>(Rgb(), area);
    OnEightSquares(area, [&](IntRect const& square) {
        Image<unsigned char> part(tiled, square);
        RecordingSink own;
        marks.Apply(part, OneRun(kNeverAbort, own));
    });
    EXPECT_EQ(Samples(tiled), Samples(whole));
}

}  // namespace
