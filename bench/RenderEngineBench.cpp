// The cost of the whole-image render engine around a light per-pixel stage:
// a large photo on every core and on one, and many small blocks, where the
// engine's own work per block and stage (images, tasks, waiting) dominates.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstring>
#include <memory>

#include "framework/Filter.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/ZkProcess.h"

namespace {

// Halves every sample of its tile, row by row, testing for a cancel per row.
class HalveTask : public TileRenderStageTask<unsigned char> {
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Process() override {
        // The bounds below are read through tileImage, so a task without one has to leave before
        // them.
        if (!tileImage) return;
        IntRect const& tile = tileImage->Bounds();
        // Counts samples, not pixels, so one inner loop covers every channel: a tile 32 pixels
        // wide with a step of 3 gives 96.
        int const samples = tile.Width() * tileImage->pixelStep;
        for (int y = tile.top; y < tile.bottom; ++y) {
            parameters->abortTester->TestThrow();
            unsigned char* row = tileImage->At(tile.left, y);
            // The halving is done in place, so the tile image is both input and result; 128
            // becomes 64, and an odd 255 rounds down to 127.
            for (int i = 0; i < samples; ++i) row[i] = static_cast<unsigned char>(row[i] >> 1);
        }
    }
};

class HalveStage : public RenderStage<unsigned char> {
public:
    using RenderStage::RenderStage;
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
        int threads, RenderParameters<unsigned char>* parameters) override {
        return MakeTileTasks<HalveTask>(this, threads, parameters);
    }
    void InputAreaDesired(IntRect const& block, IntRect const&,
                          RenderParameters<unsigned char> const*, Vector2<int>&,
                          IntRect& inputRect) override {
        // An output pixel depends on the same input pixel alone, so the block needs no margin. A
        // stage that read neighbouring pixels would have to widen this rectangle.
        inputRect = block;
    }
};

class HalvePipeline : public RenderPipeline<unsigned char> {
public:
    HalvePipeline(Filter* filter, int blockSize) : RenderPipeline(filter), blockSize(blockSize) {
        stages.push_back(std::make_shared<HalveStage>(this));
    }
    std::vector<IntRect> DivideIntoBlocks(IntRect const& area,
                                          RenderRecord<unsigned char> const&) const override {
        // Taking the size as a block's side, 512 x 512 at 32 makes 256 blocks, but 4000 x 3000 at
        // 1000 only 12.
        return area.DivideIntoBlocks(blockSize);
    }

private:
    int blockSize;
};

class HalveFilter : public Filter {
public:
    // The pipeline is a member held by value and gets this filter's address while the filter is
    // still being built, so the two live and die together.
    explicit HalveFilter(int blockSize) : pipeline(this, blockSize) {}
    char const* GetFilterUniqueString() const override { return "Halve"; }
    void RegisterParameterTypes() override { RegisterFrameworkParameterTypes(); }
    QString GetInternalFilterName() const override { return "Halve"; }
    QString GetPreviousUserSettingPath() override { return {}; }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline; }
    // The benchmark's buffers hold one byte per channel, so there is no 16-bit pipeline to return;
    // a call here ends the process.
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { std::abort(); }

private:
    HalvePipeline pipeline;
};

// Renders a grey RGB image of the given size; arguments: width, height,
// block size, multithreaded.
void RenderImage(benchmark::State& state) {
    IntRect const bounds(0, 0, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PixelOrganization const rgb(kColorSpaceRGB, 3, false);
    auto const source = std::make_shared<ZkImageBuffer>(bounds, 1, 3);
    // Fills whole rows by rowBytes, whatever their padding; the cast makes the product std::size_t
    // before it can overflow an int.
    std::memset(source->data, 128, static_cast<std::size_t>(source->rowBytes) * bounds.Height());
    auto const output = std::make_shared<ZkImageBuffer>(bounds, 1, 3);
    // Built once, ahead of the timed loop, so filter and buffers are shared by the iterations and
    // their creation is not measured.
    ZkProcess::ProcessConfiguration configuration{
        .filter = std::make_shared<HalveFilter>(static_cast<int>(state.range(2))),
        .multithreaded = state.range(3) != 0,
        .organization = rgb,
        .layerRect = bounds,
        .selectionRect = bounds,
        .documentRect = bounds,
        .input = source,
        .output = output};
    for (auto _ : state) {
        if (ZkProcess::ProcessImage(configuration) != kZkSuccess) state.SkipWithError("failed");
    }
    // Items are pixels, 12 million per iteration for the large image, which makes the rates of
    // different sizes comparable.
    state.SetItemsProcessed(state.iterations() * bounds.Width() * bounds.Height());
}
BENCHMARK(RenderImage)
    ->ArgNames({"width", "height", "block", "mt"})
    ->Args({4000, 3000, 1000, 1})
    ->Args({4000, 3000, 1000, 0})
    ->Args({512, 512, 32, 1})
    ->Args({512, 512, 32, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
