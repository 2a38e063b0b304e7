#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "framework/CallerCancel.h"
#include "framework/Filter.h"
#include "framework/FinalRenderingAbort.h"
#include "framework/FinalRenderingProgress.h"
#include "framework/ProcessTask.h"
#include "framework/ProgressAbortDelegate.h"
#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderRecordOf.h"
#include "framework/RenderStage.h"
#include "framework/StageRunner.h"
#include "framework/WaitingLoop.h"
#include "framework/ZkProcess.h"
#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "imaging/Image.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/budget/MemoryRefusal.h"
#include "imaging/budget/ProcessMemory.h"

namespace ZkProcess {

// One whole-image render: everything it makes lives in this object and goes
// when the render returns, by whatever way it returns; with it go the
// buffers its blocks kept for reuse, unless they are its caller's (a batch's,
// whose next photo reuses them).
template <class T>
class LayerRender {
public:
    LayerRender(ProcessConfiguration& configuration, RenderPipeline<T>& pipeline)
        : configuration(configuration), pipeline(pipeline), context(pipeline.StateForNewRender()) {
        context.speedFavor = SpeedFavorPreference();
    }
    // Every task has ended by now, whatever the result.
    ~LayerRender() { pipeline.KeepState(context.state); }

    ZkResult Run() {
        context.withinAnother = RenderContext::Driving::Here();
        RenderContext::Driving const driving;
        ZkResult const result = RenderLayer();
        if (result != kZkSuccess) configuration.failure = context.WhyItFailed();
        return result;
    }

private:
    ZkResult RenderLayer() {
        ProcessConfiguration& c = configuration;
        IntRect const scaledLayer = c.layerRect.ScaledWithRounding(c.scale);
        IntRect const scaledSelection = c.selectionRect.ScaledWithRounding(c.scale);
        IntRect area;
        c.filter->OutputAreaDesired(scaledSelection, c.parameters, area);
        area.Intersect(scaledLayer);
        bool const straightOut = c.sourceHandedOver && !c.host;
        context.blocksWriteStraightOut = straightOut;
        if (c.MaskExists()) {
            if (ZkResult const r = PrepareMasks(scaledSelection)) return r;
        }
        FillRecord(scaledLayer, scaledSelection);
        std::vector<IntRect> const blocks = pipeline.DivideIntoBlocks(area, params);
        params.blockCount = static_cast<int>(blocks.size());
        FinalRenderingProgress progress(blocks);
        // The whole render's figure is told before its output is made, so
        // that a limit raised to it holds the output and every block.
        if (ZkResult const r = RefuseWhereTheWorkDoesNotFit(scaledLayer, blocks)) return r;
        if (straightOut) {
            if (ZkResult const r = ChooseOutput(scaledLayer)) return r;
        } else if (c.host) {
            if (ZkResult const r = MakeHostOutput()) return r;
        }
        params.outputPixelsLeft = 0;
        for (IntRect const& block : blocks) params.outputPixelsLeft += Pixels(block);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // The waiting loop asks only while tasks still run: a block whose
            // tasks end before its first pass would miss a cancel, and a
            // batch of small photos would never stop.
            if (c.CheckAbort()) return kZkAborted;
            if (ZkResult const r = RenderBlock(static_cast<int>(i), blocks[i], progress)) return r;
            params.outputPixelsLeft -= Pixels(blocks[i]);
        }
        c.filter->KeepRenderedParameters(c.parameters);
        return kZkSuccess;
    }

public:
    // What the render takes beyond what the process holds at the least (see
    // LeastRenderBytes), its record filled for it; or, `asPreview`, what a
    // preview's tile of it takes, which renders its whole area as one block.
    std::optional<std::size_t> LeastBytes(bool asPreview = false) {
        ProcessConfiguration& c = configuration;
        if (c.MaskExists()) return std::nullopt;
        IntRect const scaledLayer = c.layerRect.ScaledWithRounding(c.scale);
        IntRect const scaledSelection = c.selectionRect.ScaledWithRounding(c.scale);
        IntRect area;
        c.filter->OutputAreaDesired(scaledSelection, c.parameters, area);
        area.Intersect(scaledLayer);
        context.blocksWriteStraightOut = c.sourceHandedOver && !c.host;
        FillRecord(scaledLayer, scaledSelection, asPreview);
        std::vector<IntRect> const blocks =
            asPreview ? std::vector<IntRect>{area} : pipeline.DivideIntoBlocks(area, params);
        params.blockCount = static_cast<int>(blocks.size());
        return LeastBytes(scaledLayer, blocks, asPreview);
    }

private:
    // The bytes a buffer of the render's layout over `area` maps.
    std::size_t BufferBytes(IntRect const& area) const {
        return ZkImageBuffer::MappedBytes(area, configuration.GetBytesPerChannel(),
                                          configuration.organization.totalChannels);
    }

    // An image of the render's layout over `area` holding no pixels, which
    // stands for one in a block's count.
    std::shared_ptr<Image<T>> Unmade(IntRect const& area) const {
        int const channels = configuration.organization.totalChannels;
        int const row = area.Width() * channels * int(sizeof(T));
        return std::make_shared<Image<T>>(
            configuration.organization,
            ZkImageBuffer(nullptr, row, area, int(sizeof(T)), channels));
    }

    // The render's output, made before its blocks, and the block that takes
    // the most beside it, with the copy of the source it reads and the
    // image it writes where they are its own; blocks of one size and source
    // counted once. Its record is filled, its outputs not made yet.
    std::optional<std::size_t> LeastBytes(IntRect const& scaledLayer,
                                          std::vector<IntRect> const& blocks,
                                          bool asPreview = false) {
        ProcessConfiguration& c = configuration;
        bool const straightOut = context.blocksWriteStraightOut;
        std::size_t output = 0;
        if (straightOut) {
            params.outputOverSource = MayWriteOverSource(scaledLayer);
            if (!params.outputOverSource) output = BufferBytes(scaledLayer);
        } else if (c.host) {
            output = BufferBytes(c.layerRect);
        }
        Vector2<int> const source(scaledLayer.Width(), scaledLayer.Height());
        // A preview's tile reads its source through a copy of its own.
        bool const readInPlace = !asPreview && c.UnscaledInput(source) != nullptr;
        params.outputPixelsLeft = 0;
        for (IntRect const& block : blocks) params.outputPixelsLeft += Pixels(block);
        std::vector<std::pair<IntRect, IntRect>> counted;
        std::size_t most = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            IntRect const& block = blocks[i];
            // The copy of the source the stages read goes before the next
            // stage's is made: the widest is what the block holds of it.
            IntRect input;
            std::size_t copy = 0;
            for (auto const& stage : pipeline.stages) {
                Vector2<int> size = source;
                IntRect wanted(0, 0, 0, 0);
                stage->InputAreaDesired(block, params.scaledSelectionRect, &params, size, wanted);
                wanted.Intersect(IntRect(0, 0, source.x, source.y));
                input = wanted;
                if (!readInPlace && !wanted.IsEmpty()) copy = std::max(copy, BufferBytes(wanted));
            }
            std::pair<IntRect, IntRect> const shape{IntRect(0, 0, block.Width(), block.Height()),
                                                    IntRect(0, 0, input.Width(), input.Height())};
            if (std::find(counted.begin(), counted.end(), shape) != counted.end()) {
                params.outputPixelsLeft -= Pixels(block);
                continue;
            }
            counted.push_back(shape);
            params.blockIndex = static_cast<int>(i);
            params.output = Unmade(block);
            params.input = input.IsEmpty() ? nullptr : Unmade(input);
            std::optional<std::size_t> const least = pipeline.LeastBlockBytes(params);
            params.input.reset();
            params.output.reset();
            if (!least) return std::nullopt;
            std::size_t const own = straightOut ? 0 : copy + BufferBytes(block);
            most = std::max(most, own + *least);
            params.outputPixelsLeft -= Pixels(block);
        }
        params.outputOverSource = false;
        return output + most;
    }

    // Refuses the render, with the figure of all it takes at the least with
    // what the process holds, where the process has no room for that: told
    // at once rather than a figure for its output alone, and another for its
    // first block once the output is made. Its waits for the ledgers hear
    // the caller's cancel.
    ZkResult RefuseWhereTheWorkDoesNotFit(IntRect const& scaledLayer,
                                          std::vector<IntRect> const& blocks) {
        std::optional<std::size_t> const least = LeastBytes(scaledLayer, blocks);
        if (!least) return kZkSuccess;
        CallerCancel const cancel(configuration, abort);
        PhotoMemory const taken = TakePhotoMemory(*least, &context, WorkAsked::kLook, &cancel);
        if (!taken.refusal) return kZkSuccess;
        context.TellWhyItFails(*taken.refusal);
        return kZkOutOfMemory;
    }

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
            mask = std::make_unique<SingleChannelImage<T>>(unscaledMask->View());
        }
        return kZkSuccess;
    }

    // A handed-over source's blocks write straight into the output: the
    // source itself where that is safe, else a buffer of the render's own,
    // whose part-written pixels after a failure only its caller sees. One the
    // process cannot take refuses the render with what it takes, before any
    // block's plan would tell more.
    ZkResult ChooseOutput(IntRect const& scaledLayer) {
        ProcessConfiguration& c = configuration;
        params.outputOverSource = MayWriteOverSource(scaledLayer);
        try {
            c.output = params.outputOverSource
                           ? c.input
                           : std::make_shared<ZkImageBuffer>(scaledLayer, c.input->channelBytes,
                                                             c.input->channels);
        } catch (std::bad_alloc const&) {
            TellWhyTheOutputDoesNotFit(scaledLayer, c.input->channelBytes, c.input->channels);
            return kZkOutOfMemory;
        }
        destination = c.output.get();
        return kZkSuccess;
    }

    // The host's result, made before any block, so that the blocks' room
    // counts it as taken (a render would otherwise plan without it and fail
    // as its first block is written); one the process cannot take refuses
    // the render at once.
    ZkResult MakeHostOutput() {
        ProcessConfiguration const& c = configuration;
        ZkResult const made = c.MakeHostOutput();
        if (made == kZkOutOfMemory) {
            TellWhyTheOutputDoesNotFit(c.layerRect, c.GetBytesPerChannel(),
                                       c.organization.totalChannels);
        }
        return made;
    }

    // Told only where the figures show it: a mapping may fail for a cause
    // the room does not show (the system's count of mappings, strict
    // overcommit), which is told as memory short, no more.
    void TellWhyTheOutputDoesNotFit(IntRect const& area, int channelBytes, int channels) {
        std::size_t const bytes = ZkImageBuffer::MappedBytes(area, channelBytes, channels);
        try {
            std::optional<MemoryRoom> const room = MemoryRoomIn(MemoryAccounts::OfThisProcess());
            if (!room) return;
            bool const machine = room->bound == MemoryRoom::Bound::kMachine ||
                                 room->bound == MemoryRoom::Bound::kGroup;
            if (machine ? bytes > room->bytes : room->held + bytes > room->limit) {
                context.TellWhyItFails(MemoryRefusalText(bytes, *room, 0, true));
            }
        } catch (std::bad_alloc const&) {
            // Too short of memory to read the room: told as short of it.
        }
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

    static std::size_t Pixels(IntRect const& r) {
        return static_cast<std::size_t>(r.Width()) * static_cast<std::size_t>(r.Height());
    }

    static void Clear(Image<T>& image) {
        ZkImageBuffer const& buffer = image.buffer;
        if (buffer.data) {
            std::memset(buffer.data, 0,
                        static_cast<std::size_t>(buffer.rowBytes) * buffer.bounds.Height());
        }
    }

    // The render's record, the same for every block; its blocks are counted
    // once they are cut.
    void FillRecord(IntRect const& scaledLayer, IntRect const& scaledSelection,
                    bool asPreview = false) {
        static_cast<RenderRecord<T>&>(params) = RenderRecordOf<T>(
            configuration, {scaledLayer, scaledSelection, 1.0 / configuration.scale},
            {mask.get(), unscaledMask.get()}, abort, context, asPreview ? 1 : 0, asPreview);
    }

    ZkResult RenderBlock(int index, IntRect const& block, FinalRenderingProgress& progress) {
        params.blockIndex = index;
        // The destination spans the render's layer, which holds every block.
        auto const output = destination
                                ? std::make_shared<Image<T>>(configuration.organization,
                                                             ZkImageBuffer(*destination, block))
                                : std::make_shared<Image<T>>(configuration.organization, block);
        runner.Begin(pipeline, params, block, output);
        if (ZkResult const r = runner.RunToEnd(
                [this](auto& copy, IntRect const& area) { return ReadSource(copy, area); },
                [&](auto const& tasks) { return RunTasks(tasks, progress); })) {
            return r;
        }
        // The block's images go with it: the next block's take their place
        // instead of joining them. After the last block nothing takes the
        // place of the buffers kept for reuse, so they go before its output
        // fills the rest of the photo; a batch's next photo takes their
        // places instead.
        params.output.reset();
        runner.ReleaseInput();
        if (index + 1 == params.blockCount && buffers.Owns()) host_trim();
        if (!destination) {
            if (ZkResult const r = configuration.WriteOutputPixels(output->buffer)) return r;
        }
        progress.CompleteBlock();
        return kZkSuccess;
    }

    // The copy goes before its successor is made, so that a block holds one.
    ZkResult ReadSource(std::shared_ptr<Image<T>>& copy, IntRect const& area) {
        copy.reset();
        Vector2<int> const sourceSize = runner.SourceSize();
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

    // Runs the tasks on the executor's pool while this thread waits in the
    // waiting loop; the stage's result is the fold of the tasks' results.
    ZkResult RunTasks(typename StageRunner<T>::Tasks const& tasks,
                      FinalRenderingProgress& progress) {
        std::vector<Executor::Job> jobs;
        for (auto const& task : tasks) jobs.push_back([task] { return ProcessTask<T>()(task); });
        WaitingLoop const loop{configuration, abort, progress};
        return Executor::RunWaiting(std::move(jobs), {}, WaitingLoop::kPause, [&] {
            try {
                loop.Pass(runner.Progress());
            } catch (...) {
                // Tasks use this render's objects: they stop early, and the
                // render leaves once they have.
                abort.Abort();
                throw;
            }
        });
    }

    ProcessConfiguration& configuration;
    RenderPipeline<T>& pipeline;
    // First made and last gone: every buffer of the render is its own.
    HostBuffersOwner const buffers;
    FinalRenderingAbort abort;
    RenderContext context;
    std::unique_ptr<SingleChannelImage<T>> unscaledMask;
    std::unique_ptr<SingleChannelImage<T>> mask;
    // Runs the current block's stages.
    StageRunner<T> runner;
    // Where blocks write their output directly (see ChooseOutput); null when
    // each block has an image of its own, copied out after.
    ZkImageBuffer* destination = nullptr;
    RenderParameters<T> params;
};

}  // namespace ZkProcess
