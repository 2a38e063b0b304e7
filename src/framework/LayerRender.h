#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/BlockStages.h"
#include "framework/Filter.h"
#include "framework/FinalRenderingAbort.h"
#include "framework/FinalRenderingProgress.h"
#include "framework/ProcessTask.h"
#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/RenderStageTaskProgress.h"
#include "framework/RenderThreads.h"
#include "framework/WaitingLoop.h"
#include "framework/ZkProcess.h"
#include "imaging/CopyInBands.h"
#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

namespace ZkProcess {

// One whole-image render: everything it makes lives in this object and goes
// when the render returns, by whatever way it returns; with its context go
// the buffers its blocks kept for reuse, unless its caller (a batch) gives
// them back itself.
template <class T>
class LayerRender {
public:
    LayerRender(ProcessConfiguration& configuration, RenderPipeline<T>& pipeline)
        : configuration(configuration), pipeline(pipeline), context(pipeline.StateForNewRender()) {
        context.speedFavor = SpeedFavorPreference();
        context.givesBuffersBack = !configuration.callerGivesBuffersBack;
    }
    // Every task has ended by now, whatever the result.
    ~LayerRender() { pipeline.KeepState(context.state); }

    ZkResult Run() {
        ProcessConfiguration& c = configuration;
        IntRect const scaledLayer = c.layerRect.ScaledWithRounding(c.scale);
        IntRect const scaledSelection = c.selectionRect.ScaledWithRounding(c.scale);
        IntRect area;
        c.filter->OutputAreaDesired(scaledSelection, c.parameters, area);
        area.Intersect(scaledLayer);
        bool const straightOut = c.sourceHandedOver && !c.host;
        context.blocksWriteStraightOut = straightOut;
        std::vector<IntRect> const blocks = pipeline.DivideIntoBlocks(area, context);
        FinalRenderingProgress progress(blocks);
        if (c.MaskExists()) {
            if (ZkResult const r = PrepareMasks(scaledSelection)) return r;
        }
        FillRecord(scaledLayer, scaledSelection, static_cast<int>(blocks.size()));
        if (straightOut) ChooseOutput(scaledLayer);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // The waiting loop asks only while tasks still run: a block whose
            // tasks end before its first pass would miss a cancel, and a
            // batch of small photos would never stop.
            if (c.CheckAbort()) return kZkAborted;
            if (ZkResult const r = RenderBlock(static_cast<int>(i), blocks[i], progress)) return r;
        }
        c.filter->KeepRenderedParameters(c.parameters);
        return kZkSuccess;
    }

private:
    // Masks start at 0 (unselected), so pixels a reader leaves alone stay defined.
    ZkResult PrepareMasks(IntRect const& scaledSelection) {
        unscaledMask = std::make_unique<SingleChannelImage<T>>(configuration.selectionRect);
        Clear(*unscaledMask);
        ZkResult const r =
            configuration.ReadUnscaledMaskPixels(unscaledMask->Bounds(), unscaledMask->buffer);
        if (r != kZkSuccess) return r;
        if (configuration.mask) {
            mask = std::make_unique<SingleChannelImage<T>>(scaledSelection);
            Clear(*mask);
            mask->buffer.CopyFrom(mask->Bounds(), *configuration.mask);
        } else {
            mask = std::make_unique<SingleChannelImage<T>>(*unscaledMask);
        }
        return kZkSuccess;
    }

    // A handed-over source's blocks write straight into the output: the
    // source itself where that is safe, else a buffer of the render's own,
    // whose part-written pixels after a failure only its caller sees.
    void ChooseOutput(IntRect const& scaledLayer) {
        ProcessConfiguration& c = configuration;
        params.outputOverSource = MayWriteOverSource(scaledLayer);
        c.output = params.outputOverSource
                       ? c.input
                       : std::make_shared<ZkImageBuffer>(scaledLayer, c.input->channelBytes,
                                                         c.input->channels);
        destination = c.output.get();
    }

    bool MayWriteOverSource(IntRect const& scaledLayer) const {
        ProcessConfiguration const& c = configuration;
        Vector2<int> const size(scaledLayer.Width(), scaledLayer.Height());
        if (c.MaskExists() || !c.UnscaledInput(size) || !(c.input->bounds == scaledLayer)) {
            return false;
        }
        auto const& stages = pipeline.stages;
        for (std::size_t i = 0; i < stages.size(); ++i) {
            if (!stages[i]->ReadsOnlyWhereItWrites(&params)) return false;
            // A stage after one that writes would read its output for the source.
            bool const last = i + 1 == stages.size();
            if (!last && stages[i]->OutputWrites() != RenderStage<T>::Writes::kNothing) {
                return false;
            }
        }
        return true;
    }

    static void Clear(Image<T>& image) {
        ZkImageBuffer const& buffer = image.buffer;
        if (buffer.data) {
            std::memset(buffer.data, 0,
                        static_cast<std::size_t>(buffer.rowBytes) * buffer.bounds.Height());
        }
    }

    // The render's record, the same for every block.
    void FillRecord(IntRect const& scaledLayer, IntRect const& scaledSelection, int blockCount) {
        ProcessConfiguration const& c = configuration;
        static_cast<RenderRecord<T>&>(params) = {.layerRect = c.layerRect,
                                                 .selectionRect = c.selectionRect,
                                                 .documentRect = c.documentRect,
                                                 .scaledLayerRect = scaledLayer,
                                                 .scaledSelectionRect = scaledSelection,
                                                 .mask = mask.get(),
                                                 .unscaledMask = unscaledMask.get(),
                                                 .parameters = &c.parameters,
                                                 .abortTester = &abort,
                                                 .context = &context,
                                                 .downscale = 1.0 / c.scale,
                                                 .autoSelecting = c.autoSelecting,
                                                 .isPreview = false,
                                                 .renderMode = c.renderMode,
                                                 .seed = c.seed,
                                                 .applyingInNewLayer = c.applyingInNewLayer,
                                                 .blockCount = blockCount,
                                                 .threads = RenderThreads(c.multithreaded)};
    }

    ZkResult RenderBlock(int index, IntRect const& block, FinalRenderingProgress& progress) {
        params.blockIndex = index;
        // The destination spans the render's layer, which holds every block.
        auto const output = destination
                                ? std::make_shared<Image<T>>(configuration.organization,
                                                             ZkImageBuffer(*destination, block))
                                : std::make_shared<Image<T>>(configuration.organization, block);
        pipeline.FlushPipeline(true);
        pipeline.SetupPipeline(&params);
        stages.Begin(pipeline.stages, &params);
        for (std::size_t i = 0; i < stages.Count(); ++i) {
            auto const& slice = stages.Progress(i);
            ProgressRange range(&progress, slice.start, slice.end);
            if (ZkResult const r = RunStage(i, block, output, range, progress)) return r;
        }
        ShowSource(*output, IntRect());
        // The block's images go with it: the next block's take their place
        // instead of joining them. After the last block nothing takes the
        // place of the buffers kept for reuse, so they go before its output
        // fills the rest of the photo; a batch's next photo takes their
        // places instead.
        params.output.reset();
        stages.ReleaseInput();
        if (index + 1 == params.blockCount && context.givesBuffersBack) host_trim();
        if (!destination) {
            if (ZkResult const r = configuration.WriteOutputPixels(output->buffer)) return r;
        }
        progress.CompleteBlock();
        return kZkSuccess;
    }

    ZkResult RunStage(std::size_t index, IntRect const& block,
                      std::shared_ptr<Image<T>> const& output, ProgressRange& range,
                      FinalRenderingProgress const& progress) {
        RenderStage<T>& stage = stages.Stage(index);
        IntRect const inputRect = stages.InputArea(index, block);
        params.input.reset();
        ShowSource(*output, inputRect);
        if (!inputRect.IsEmpty()) {
            if (ZkResult const r = stages.ReadInput(
                    inputRect,
                    [this](auto& copy, IntRect const& area) { return ReadSource(copy, area); })) {
                return r;
            }
            params.input = stages.Input();
            // The stage starts from the source wherever it reads it; an
            // output over the source starts there already.
            switch (params.outputOverSource ? RenderStage<T>::Writes::kEveryPixel
                                            : stage.OutputWrites()) {
                case RenderStage<T>::Writes::kSomePixels:
                    CopyInBands(output->buffer, inputRect, params.input->buffer);
                    break;
                case RenderStage<T>::Writes::kNothing:
                    sourceOwed = inputRect;
                    break;
                case RenderStage<T>::Writes::kEveryPixel:
                    break;
            }
        }
        params.output = output;
        ZkResult const result =
            RunTasks(stage.DivideIntoTasks(params.threads, &params), range, progress);
        params.input.reset();
        return result;
    }

    // The copy goes before its successor is made, so that a block holds one.
    ZkResult ReadSource(std::shared_ptr<Image<T>>& copy, IntRect const& area) {
        copy.reset();
        Vector2<int> const sourceSize = stages.SourceSize();
        if (ZkImageBuffer const* photo = configuration.UnscaledInput(sourceSize)) {
            // Tasks only read their input: the caller's photo serves as it is.
            copy =
                std::make_shared<Image<T>>(configuration.organization, ZkImageBuffer(*photo, area));
            return kZkSuccess;
        }
        auto input = std::make_shared<Image<T>>(configuration.organization, area);
        if (ZkResult const r = configuration.ReadInputPixels(input->buffer, sourceSize)) return r;
        copy = std::move(input);
        return kZkSuccess;
    }

    // The source copy a stage that writes nothing left owed is made unless
    // the next stage reads the same pixels, and so makes or hides it itself.
    void ShowSource(Image<T>& output, IntRect const& nextInput) {
        if (!sourceOwed.IsEmpty() && !(sourceOwed == nextInput)) {
            CopyInBands(output.buffer, sourceOwed, stages.Input()->buffer);
        }
        sourceOwed = IntRect();
    }

    // Runs the tasks on the global thread pool while this thread waits in the
    // waiting loop; the stage's result is the fold of the tasks' results.
    ZkResult RunTasks(std::vector<std::shared_ptr<RenderStageTask<T>>> const& tasks,
                      ProgressRange& range, FinalRenderingProgress const& progress) {
        std::vector<std::shared_ptr<RenderStageTaskProgress>> sinks;
        std::vector<Executor::Job> jobs;
        for (auto const& task : tasks) {
            sinks.push_back(std::make_shared<RenderStageTaskProgress>());
            task->SetProgress(sinks.back());
            jobs.push_back([task] { return ProcessTask<T>()(task); });
        }
        WaitingLoop const loop{configuration, abort, range, progress};
        return Executor::RunWaiting(std::move(jobs), {}, WaitingLoop::kPause, [&] {
            try {
                loop.Pass(SlowestTask(sinks));
            } catch (...) {
                // Tasks use this render's objects: they stop early, and the
                // render leaves once they have.
                abort.Abort();
                throw;
            }
        });
    }

    static double SlowestTask(std::vector<std::shared_ptr<RenderStageTaskProgress>> const& sinks) {
        double slowest = 1.0;
        for (auto const& sink : sinks) slowest = std::min(slowest, sink->Fraction());
        return slowest;
    }

    ProcessConfiguration& configuration;
    RenderPipeline<T>& pipeline;
    FinalRenderingAbort abort;
    RenderContext context;
    std::unique_ptr<SingleChannelImage<T>> unscaledMask;
    std::unique_ptr<SingleChannelImage<T>> mask;
    // The current block's stages, with the source pixels they read last.
    BlockStages<T> stages;
    // Where the output still owes the source (see ShowSource).
    IntRect sourceOwed;
    // Where blocks write their output directly (see ChooseOutput); null when
    // each block has an image of its own, copied out after.
    ZkImageBuffer* destination = nullptr;
    RenderParameters<T> params;
};

}  // namespace ZkProcess
