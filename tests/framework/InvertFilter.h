#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/Filter.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "imaging/AbortTester.h"

// A filter of the tests' own: a setup stage of weight 0 that reads the block,
// then a main stage that, with a margin of one pixel, writes for every sample
// the inverse of the average of it and its four neighbours (clamped into the
// source); with a reach of 0, the inverse of the sample alone, read only
// where it is written. Integer arithmetic, so any cutting into blocks and
// tiles must give the same pixels.
namespace framework_test {

// What the setup task saw of the record, once per block.
struct RecordSnapshot {
    IntRect layerRect, selectionRect, documentRect, scaledLayerRect, scaledSelectionRect;
    IntRect inputRect;
    double downscale = 0.0;
    int seed = 0, renderMode = 0, blockIndex = 0, blockCount = 0;
    bool hasMask = false, hasUnscaledMask = false, isPreview = true;
    bool hasParameters = false;
    // The record's threads, and those the engine asked the stage's tasks for.
    int threads = 0, threadsAsked = 0;
};

// What the tests can watch and steer while a render runs; the task hooks
// are called on pool threads.
struct RenderProbe {
    // While the engine sizes the render area, before the first block.
    std::function<void()> beforeRender;
    // Before a main-stage task writes its tile; may throw to end the task.
    std::function<void(int blockIndex, int taskIndex, AbortTester const&)> beforeTile;
    // After each row a main-stage task has written.
    std::function<void()> afterRow;
    std::atomic<int> setupTasks{0};
    std::atomic<int> setupTasksWithInput{0};
    std::atomic<int> mainTasks{0};
    std::atomic<int> pipelineRequests{0};
    // Written by the setup task of every block; renders through one pipeline
    // may run at once, so under the lock.
    std::vector<RecordSnapshot> snapshots;
    std::mutex snapshotsLock;
};

template <class T>
constexpr int kFullScale = sizeof(T) == 1 ? 255 : 32768;

// The inverse of the average of sample c of (x, y) and of its four
// neighbours, each neighbour clamped into the rectangle source; of the
// sample alone at a reach of 0.
template <class T>
T InvertedSample(Image<T> const& image, IntRect const& source, int x, int y, int c, int reach = 1) {
    if (reach == 0) return static_cast<T>(kFullScale<T> - image.At(x, y)[c]);
    int sum = 0;
    for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        sum += image.At(std::clamp(x + dx, source.left, source.right - 1),
                        std::clamp(y + dy, source.top, source.bottom - 1))[c];
    }
    return static_cast<T>(kFullScale<T> - sum / 5);
}

template <class T>
class SetupTask : public RenderStageTask<T> {
public:
    SetupTask(RenderStage<T>* stage, RenderParameters<T>* parameters, RenderProbe& probe,
              int threadsAsked)
        : RenderStageTask<T>(stage, parameters), probe(probe), threadsAsked(threadsAsked) {}
    void Process() override {
        RenderParameters<T> const& r = *this->parameters;
        ++probe.setupTasks;
        if (r.input) ++probe.setupTasksWithInput;
        std::lock_guard lock(probe.snapshotsLock);
        probe.snapshots.push_back({r.layerRect, r.selectionRect, r.documentRect, r.scaledLayerRect,
                                   r.scaledSelectionRect, r.input ? r.input->Bounds() : IntRect(),
                                   r.downscale, r.seed, r.renderMode, r.blockIndex, r.blockCount,
                                   r.mask != nullptr, r.unscaledMask != nullptr, r.isPreview,
                                   r.parameters != nullptr, r.threads, threadsAsked});
    }

private:
    RenderProbe& probe;
    int threadsAsked;
};

template <class T>
class SetupStage : public RenderStage<T> {
public:
    SetupStage(RenderPipeline<T>* pipeline, RenderProbe& probe)
        : RenderStage<T>(pipeline), probe(probe) {}
    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override {
        return {std::make_shared<SetupTask<T>>(this, parameters, probe, threads)};
    }
    void InputAreaDesired(IntRect const& block, IntRect const&, RenderParameters<T> const*,
                          Vector2<int>&, IntRect& inputRect) override {
        inputRect = block;
    }
    double StageProgress(RenderParameters<T>*) const override { return 0.0; }
    // Its task reads and writes no pixels.
    typename RenderStage<T>::Writes OutputWrites() const override {
        return RenderStage<T>::Writes::kNothing;
    }
    bool ReadsOnlyWhereItWrites(RenderRecord<T> const*) const override { return true; }

private:
    RenderProbe& probe;
};

template <class T>
class InvertTask : public TileRenderStageTask<T> {
public:
    using TileRenderStageTask<T>::TileRenderStageTask;
    RenderProbe* probe = nullptr;
    int index = 0;
    int reach = 1;

    void Process() override {
        RenderParameters<T> const& record = *this->parameters;
        ++probe->mainTasks;
        if (probe->beforeTile) probe->beforeTile(record.blockIndex, index, *record.abortTester);
        if (!this->tileImage) return;
        Image<T> const& tile = *this->tileImage;
        Image<T> const& input = *record.input;
        IntRect const& tileRect = tile.Bounds();
        IntRect const& source = input.Bounds();
        for (int y = tileRect.top; y < tileRect.bottom; ++y) {
            record.abortTester->TestThrow();
            for (int x = tileRect.left; x < tileRect.right; ++x) {
                for (int c = 0; c < tile.pixelStep; ++c) {
                    tile.At(x, y)[c] = InvertedSample(input, source, x, y, c, reach);
                }
            }
            if (this->progress) {
                this->progress->Update(double(y - tileRect.top + 1) / tileRect.Height());
            }
            if (probe->afterRow) probe->afterRow();
        }
    }
};

template <class T>
class InvertStage : public RenderStage<T> {
public:
    InvertStage(RenderPipeline<T>* pipeline, RenderProbe& probe, int tiles, int reach)
        : RenderStage<T>(pipeline), probe(probe), tiles(tiles), reach(reach) {}
    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) override {
        auto tasks = MakeTileTasks<InvertTask<T>>(this, tiles > 0 ? tiles : threads, parameters);
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            auto& task = static_cast<InvertTask<T>&>(*tasks[i]);
            task.probe = &probe;
            task.index = static_cast<int>(i);
            task.reach = reach;
        }
        return tasks;
    }
    void InputAreaDesired(IntRect const& block, IntRect const&, RenderParameters<T> const*,
                          Vector2<int>&, IntRect& inputRect) override {
        inputRect = block.Expanded(reach);
    }
    bool ReadsOnlyWhereItWrites(RenderRecord<T> const*) const override { return reach == 0; }

private:
    RenderProbe& probe;
    int tiles;
    int reach;
};

template <class T>
class InvertPipeline : public RenderPipeline<T> {
public:
    InvertPipeline(Filter* filter, RenderProbe& probe, int blockSize, int tiles, int reach)
        : RenderPipeline<T>(filter), blockSize(blockSize) {
        this->stages.push_back(std::make_shared<SetupStage<T>>(this, probe));
        this->stages.push_back(std::make_shared<InvertStage<T>>(this, probe, tiles, reach));
    }
    std::vector<IntRect> DivideIntoBlocks(IntRect const& area,
                                          RenderRecord<T> const&) const override {
        return area.DivideIntoBlocks(blockSize);
    }

private:
    int blockSize;
};

// blockSize cuts the render area; tiles > 0 fixes the number of tiles per
// block instead of one per thread; reach is 1 (the four neighbours) or 0.
class InvertFilter : public Filter {
public:
    explicit InvertFilter(int blockSize = 1000, int tiles = 0, int reach = 1)
        : pipeline8(this, probe, blockSize, tiles, reach),
          pipeline16(this, probe, blockSize, tiles, reach) {}

    RenderProbe probe;

    char const* GetFilterUniqueString() const override { return "Invert test"; }
    void RegisterParameterTypes() override { RegisterFrameworkParameterTypes(); }
    QString GetInternalFilterName() const override { return "Invert"; }
    QString GetPreviousUserSettingPath() override { return {}; }
    void OutputAreaDesired(IntRect const& requested, FilterParameters const& parameters,
                           IntRect& output) override {
        if (probe.beforeRender) probe.beforeRender();
        Filter::OutputAreaDesired(requested, parameters, output);
    }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override {
        ++probe.pipelineRequests;
        return pipeline8;
    }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override {
        ++probe.pipelineRequests;
        return pipeline16;
    }

private:
    InvertPipeline<unsigned char> pipeline8;
    InvertPipeline<unsigned short> pipeline16;
};

// The inverting filter as a look that draws every picture-layer list its
// photos name, so that a layer it cannot draw is left out.
class LayeredInvertFilter : public InvertFilter {
public:
    bool DrawsLayerList(int, FilterParameters const&) const override { return true; }
};

// The filter's expected result for a whole source image.
template <class T>
Image<T> ExpectedInversion(Image<T> const& source, int reach = 1) {
    Image<T> expected(source.organization, source.Bounds());
    IntRect const& b = source.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            for (int c = 0; c < source.pixelStep; ++c) {
                expected.At(x, y)[c] = InvertedSample(source, b, x, y, c, reach);
            }
        }
    }
    return expected;
}

}  // namespace framework_test
