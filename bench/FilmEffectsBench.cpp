// The film effects on a 24-megapixel float image, in megapixels per second,
// on one thread and on every core (the image cut into one square per thread,
// as the render engine cuts a block): the vignette with its noise distortion,
// dust and scratches, and the bare noise fields sampled once per pixel.
#include <functional>
#include <thread>
#include <vector>

#include "BenchImages.h"
#include "effects/ColorGrain.h"
#include "effects/ColorGrainField.h"
#include "effects/DustAndScratches.h"
#include "effects/FBMField.h"
#include "effects/FastFBMField.h"
#include "effects/NoiseField.h"
#include "effects/Vignette.h"
#include "framework/ParameterKey.h"
#include "framework/RenderThreads.h"

namespace {

// Takes the effects' progress reports and discards them, so reporting costs one empty virtual
// call.
class NullSink : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

// Runs work(square) for one square of area per thread, all at once.
void InSquares(IntRect const& area, int threads, std::function<void(IntRect const&)> const& work) {
    // The threads are created anew on every call, so a benchmark that calls this in its timed loop
    // also measures starting and joining them.
    std::vector<std::thread> running;
    for (IntRect const& square : area.DivideIntoSquares(static_cast<unsigned>(threads))) {
        // An empty square starts no thread, so fewer threads than asked for may run. Each thread
        // gets its own copies of the function and the square, but whatever the function captured
        // by reference is still shared.
        if (!square.IsEmpty()) running.emplace_back(work, square);
    }
    // Joining before the return is what lets callers pass lambdas that refer to their own locals;
    // it also makes the slowest square decide the time.
    for (std::thread& t : running) t.join();
}

// The threads a render spreads its effects over, multithreaded or not.
int Threads(benchmark::State const& state) {
    // The first argument of every benchmark here is the allThreads switch: 0 asks for a render
    // without multithreading, 1 for one with it.
    return RenderThreads(state.range(0) != 0);
}

// A working copy of the photo, changed in place by every iteration.
Image<float>& Working() {
    // One image serves the vignette, dust and colour grain benchmarks. It is not restored between
    // iterations or benchmarks, so each one starts from the pixels the previous one left. The
    // photo it was copied from stays unchanged for the other users.
    static Image<float> image = [] {
        Image<float> const& photo = TwentyFourMegapixelImage();
        Image<float> copy(photo.organization, photo.Bounds());
        copy.buffer.CopyFrom(photo.Bounds(), photo.buffer);
        return copy;
    }();
    return image;
}

// Holds what an operation needs for one render. The render record points at the parameters and
// tester beside it, so a copied setup would still point into the original; each benchmark
// therefore builds one in place and keeps it until its threads have joined.
struct EffectSetup {
    FilterParameters parameters;
    NeverAbort tester;
    NullSink sink;
    RenderRecord<float> render;

    explicit EffectSetup(IntRect const& area) {
        // Layer, selection and document all coincide with the image, and the scaled rectangles
        // equal the unscaled ones, which describes a render at full size.
        render.layerRect = render.selectionRect = render.documentRect = area;
        render.scaledLayerRect = render.scaledSelectionRect = area;
        render.parameters = &parameters;
        render.abortTester = &tester;
    }
    // One application of an operation, reporting to the sink.
    OperationRun Run() {
        // The number passed in is ignored: each request gets the whole range from 0 to 1 on the
        // same sink. The lambda keeps a pointer to this setup, so the setup must outlive the run.
        return {tester, [this](int) { return ProgressRange(&sink, 0, 1); }};
    }
};

void BM_Vignette(benchmark::State& state) {
    Image<float>& image = Working();
    EffectSetup setup(image.Bounds());
    // The first element is spelled as a pair because the list's type is deduced from it; the plain
    // braces after it are then converted to that type.
    for (auto [key, value] : {std::pair{"EXva"_key, 60},
                              {"EXvs"_key, -5},
                              {"EXvf"_key, 20},
                              {"EXrn"_key, static_cast<int>(state.range(1))},
                              {"EXda"_key, 50},
                              {"EXds"_key, 8},
                              {"RndS"_key, 3}}) {
        setup.parameters.SetParameter(key, value);
    }
    for (auto _ : state) {
        // Built inside the timed loop, so the preparation of the vignette counts in every
        // iteration.
        VignetteOperation const vignette(setup.parameters, OperationFrame::Of(setup.render));
        InSquares(image.Bounds(), Threads(state), [&](IntRect const& square) {
            Image<float> tile(image, square);
            // Each thread makes its own run, yet all of them share the setup's tester and sink.
            // That needs no lock because neither holds state: the tester returns false and the
            // sink does nothing.
            vignette.Apply(tile, setup.Run());
        });
    }
    ReportMegapixelsPerSecond(state, image.Bounds());
}

void BM_DustAndScratches(benchmark::State& state) {
    Image<float>& image = Working();
    EffectSetup setup(image.Bounds());
    // The cast matters here: this pair sets the type of the whole list, and the benchmark's
    // arguments are 64-bit integers, so without it every value would become 64 bits wide.
    for (auto [key, value] : {std::pair{"DSst"_key, static_cast<int>(state.range(1))},
                              {"DSss"_key, static_cast<int>(state.range(2))},
                              {"DSsi"_key, 33},
                              {"DSsl"_key, 59},
                              {"RndS"_key, 3}}) {
        setup.parameters.SetParameter(key, value);
    }
    for (auto _ : state) {
        // As with the vignette, the operation is rebuilt in each iteration and its preparation is
        // timed.
        DustAndScratchesOperation const marks(setup.parameters, OperationFrame::Of(setup.render));
        InSquares(image.Bounds(), Threads(state), [&](IntRect const& square) {
            Image<float> tile(image, square);
            marks.Apply(tile, setup.Run());
        });
    }
    ReportMegapixelsPerSecond(state, image.Bounds());
}

// Sums a field over every pixel position of the photo's area.
template <class Sample>
void SampleEveryPixel(benchmark::State& state, Sample const& sample) {
    // Only the bounds are used, but asking for them builds the photo if no benchmark has done so
    // yet; doing it here keeps that work out of the timed loop.
    IntRect const area = TwentyFourMegapixelImage().Bounds();
    for (auto _ : state) {
        InSquares(area, Threads(state), [&](IntRect const& square) {
            // Each thread sums into its own local, so the threads neither race nor pass a cache
            // line back and forth.
            float sum = 0.0f;
            for (int y = square.top; y < square.bottom; ++y) {
                for (int x = square.left; x < square.right; ++x) sum += sample(x, y);
            }
            // Uses the sum once per square; otherwise the compiler could remove the sampling
            // altogether.
            benchmark::DoNotOptimize(sum);
        });
    }
    ReportMegapixelsPerSecond(state, area);
}

void BM_NoiseField(benchmark::State& state) {
    NoiseField<float> const field({60.0f, 60.0f}, 5.0f, 3, 1.0f, false, {0, 0}, true);
    // Naming the class in the call rules out virtual dispatch, so the sampling can be inlined into
    // the loop.
    SampleEveryPixel(
        state, [&](int x, int y) { return field.NoiseField<float>::Sample(Vector2<int>(x, y)); });
}

void BM_FBMField(benchmark::State& state) {
    FBMField<float> const field({2.0f, 2.0f}, 1.0f, 3, 1.0f, false, {0, 0}, true, 0.5f, 5);
    SampleEveryPixel(state, [&](int x, int y) {
        return field.OctaveSum(Vector2<float>(static_cast<float>(x), static_cast<float>(y)));
    });
}

void BM_FastFBMField(benchmark::State& state) {
    FastFBMField<float> const field({20.0f, 20.0f}, 1.0f, 3, 0.5f, 1.0f, 0);
    SampleEveryPixel(state, [&](int x, int y) {
        return field.Sample({static_cast<float>(x), static_cast<float>(y)});
    });
}

void BM_ColorGrainField(benchmark::State& state) {
    ColorGrainField<float> const field({2.0f, 2.0f}, 1.0f, 34, 0.5f, 1.0f, 0);
    // All three channels go into the returned sum, so none of them can be optimised away.
    SampleEveryPixel(state, [&](int x, int y) {
        float v[3];
        field.Sample({x, y}, v);
        return v[0] + v[1] + v[2];
    });
}

// The look's colour grain (strength 60, colour variation 40), every pixel.
void BM_ColorGrain(benchmark::State& state) {
    Image<float>& image = Working();
    EffectSetup setup(image.Bounds());
    for (auto [key, value] : {std::pair{"CGau"_key, 1},
                              {"CGsr"_key, 1},
                              {"CGst"_key, 60},
                              {"CGsh"_key, 25},
                              {"CGmi"_key, 35},
                              {"CGhi"_key, 10},
                              {"CGgc"_key, 40},
                              {"CGgo"_key, 60}}) {
        setup.parameters.SetParameter(key, value);
    }
    // Made once per render, as a look makes it.
    ColorGrainOperation const grain(setup.parameters, OperationFrame::Of(setup.render));
    // A single run is shared by all threads and iterations here, while the vignette and dust
    // benchmarks make one per square.
    OperationRun const run(setup.tester, [&](int) { return ProgressRange(&setup.sink, 0, 1); });
    for (auto _ : state) {
        InSquares(image.Bounds(), Threads(state), [&](IntRect const& square) {
            Image<float> tile(image, square);
            grain.Apply(tile, run);
        });
    }
    ReportMegapixelsPerSecond(state, image.Bounds());
}

}  // namespace

// Wall time is the basis of the rate, since the work happens on other threads while the calling
// one waits in join. The processor time covers the whole process for the same reason.
BENCHMARK(BM_ColorGrain)
    ->ArgName("allThreads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
// The product of the two lists gives four runs: each squareness with and without all threads.
BENCHMARK(BM_Vignette)
    ->ArgNames({"allThreads", "squareness"})
    ->ArgsProduct({{0, 1}, {35, -50}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
// Six runs: dust alone, scratches alone and both together, first without and then with all
// threads. The separate runs show what each effect adds to the combined time.
BENCHMARK(BM_DustAndScratches)
    ->ArgNames({"allThreads", "dust", "scratches"})
    ->Args({0, 50, 0})
    ->Args({0, 0, 50})
    ->Args({0, 50, 50})
    ->Args({1, 50, 0})
    ->Args({1, 0, 50})
    ->Args({1, 50, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_NoiseField)
    ->ArgName("allThreads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FBMField)
    ->ArgName("allThreads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_FastFBMField)
    ->ArgName("allThreads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ColorGrainField)
    ->ArgName("allThreads")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
