#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "framework/BlockStages.h"
#include "framework/RenderParameters.h"
#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/RenderStageTaskProgress.h"
#include "imaging/CopyInBands.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/ZkResult.h"

// Runs the stages of one block, as every render does: the final render block
// by block, a preview tile as its one block, the tests' renders too. For each
// stage it reads the source the stage asks for, puts it into the output where
// the stage's tasks will not write every pixel, cuts the tasks and gives each
// a progress sink of its own, and hands them to whoever runs them: to the
// end on the calling thread, or started on the pool for the caller to come
// back once they have ended. How the source is read and the tasks run is the
// caller's.
template <class T>
class StageRunner {
public:
    using Tasks = std::vector<std::shared_ptr<RenderStageTask<T>>>;

    // A new block of the render record describes: the pipeline is flushed and
    // set up for it, the stages will ask for the source that block needs and
    // write into output (none: the block has nothing to write, and its stages
    // are passed over).
    void Begin(RenderPipeline<T>& pipeline, RenderParameters<T>& record, IntRect const& block,
               std::shared_ptr<Image<T>> output) {
        params = &record;
        area = block;
        out = std::move(output);
        pipeline.FlushPipeline(true);
        pipeline.SetupPipeline(params);
        stages.Begin(pipeline.stages, params);
        next = 0;
        tasks.clear();
        slice = {};
        sourceOwed = IntRect();
    }

    // Runs the block's stages from the next one on. read(copy, area) fills the
    // copy of the source a stage asks for (BlockStages::ReadInput); run(tasks)
    // answers the fold of the stage's tasks once they have ended, or nothing
    // when it has only started them: Advance then returns nothing, and the
    // caller calls StageEnded and Advance again once they have ended. Answers
    // the first result of a read or a stage other than kZkSuccess, which ends
    // the block, or kZkSuccess once its last stage has run.
    template <class Read, class Run>
    std::optional<ZkResult> Advance(Read&& read, Run&& run) {
        if (!out) next = stages.Count();
        while (next < stages.Count()) {
            if (ZkResult const r = StartStage(read)) return r;
            std::optional<ZkResult> const ended = run(std::as_const(tasks));
            if (!ended) return std::nullopt;
            StageEnded();
            if (*ended != kZkSuccess) return ended;
        }
        ShowSource(IntRect());
        // The output is its caller's from here: the next block's takes its
        // place instead of joining it.
        out.reset();
        return kZkSuccess;
    }

    // Every stage of the block, each run to its end by run(tasks), which
    // answers the fold of the tasks.
    template <class Read, class Run>
    ZkResult RunToEnd(Read&& read, Run&& run) {
        return *Advance(read, [&run](Tasks const& stageTasks) {
            return std::optional<ZkResult>(run(stageTasks));
        });
    }

    // The tasks of the stage Advance last started have ended: the stage lets
    // go of them and of its input.
    void StageEnded() {
        params->input.reset();
        tasks.clear();
    }

    // No further stage of the block starts; the running one's tasks still
    // hold what they were given until StageEnded.
    void Stop() {
        next = stages.Count();
        sourceOwed = IntRect();
    }

    bool StagesLeft() const { return next < stages.Count(); }

    // How far the block has come: the running stage's slice of it at the
    // pace of its slowest task, so that the progress never runs ahead.
    double Progress() const {
        double slowest = 1.0;
        for (auto const& task : tasks) {
            auto const sink = std::dynamic_pointer_cast<RenderStageTaskProgress>(task->Progress());
            if (sink) slowest = std::min(slowest, sink->Fraction());
        }
        return slice.At(slowest);
    }

    // The source at render resolution spans (0, 0) to there.
    Vector2<int> SourceSize() const { return stages.SourceSize(); }
    // Lets go of the source copy and its memory.
    void ReleaseInput() { stages.ReleaseInput(); }

private:
    // Gives the next stage its input and output and cuts its tasks; answers
    // what the read answered, and prepares nothing more when it failed.
    template <class Read>
    ZkResult StartStage(Read& read) {
        std::size_t const i = next++;
        RenderStage<T>& stage = stages.Stage(i);
        IntRect const inputRect = stages.InputArea(i, area);
        params->input.reset();
        ShowSource(inputRect);
        if (!inputRect.IsEmpty()) {
            if (ZkResult const r = stages.ReadInput(inputRect, read)) return r;
            params->input = stages.Input();
            // The stage starts from the source wherever it reads it; an
            // output over the source starts there already.
            switch (params->outputOverSource ? RenderStage<T>::Writes::kEveryPixel
                                             : stage.OutputWrites()) {
                case RenderStage<T>::Writes::kSomePixels:
                    CopyInBands(out->buffer, inputRect, params->input->buffer);
                    break;
                case RenderStage<T>::Writes::kNothing:
                    sourceOwed = inputRect;
                    break;
                case RenderStage<T>::Writes::kEveryPixel:
                    break;
            }
        }
        params->output = out;
        tasks = stage.DivideIntoTasks(params->threads, params);
        for (auto const& task : tasks)
            task->SetProgress(std::make_shared<RenderStageTaskProgress>());
        slice = stages.Progress(i);
        return kZkSuccess;
    }

    // The source copy a stage that writes nothing left owed is made unless
    // the next stage reads the same pixels, and so makes or hides it itself.
    void ShowSource(IntRect const& nextInput) {
        if (!sourceOwed.IsEmpty() && !(sourceOwed == nextInput)) {
            CopyInBands(out->buffer, sourceOwed, stages.Input()->buffer);
        }
        sourceOwed = IntRect();
    }

    // The block's stages, with the source pixels they read last.
    BlockStages<T> stages;
    RenderParameters<T>* params = nullptr;
    // The block, which the stages are asked for the source of, and its output.
    IntRect area;
    std::shared_ptr<Image<T>> out;
    // The next stage to start; stages.Count() when none is left.
    std::size_t next = 0;
    // The tasks of the running stage, and its share of the block's progress.
    Tasks tasks;
    typename BlockStages<T>::Slice slice;
    // Where the output still owes the source (see ShowSource).
    IntRect sourceOwed;
};
