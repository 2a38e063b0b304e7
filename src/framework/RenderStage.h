#pragma once

#include <memory>
#include <vector>

#include "framework/RenderParameters.h"
#include "imaging/IntRect.h"
#include "imaging/Vector2.h"

template <class T>
class RenderPipeline;
template <class T>
class RenderStageTask;

// One step of a pipeline. For every block it names the source pixels it needs
// and cuts its work into tasks that run in parallel.
template <class T>
class RenderStage {
public:
    RenderPipeline<T>* pipeline;

    explicit RenderStage(RenderPipeline<T>* owner) : pipeline(owner) {}
    virtual ~RenderStage() = default;

    // The tasks of the current block, each made with this stage and parameters;
    // threads is the number of threads the caller means to use, the record's.
    virtual std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(
        int threads, RenderParameters<T>* parameters) = 0;
    // Sets inputRect (empty on entry) to the source pixels that outputRect
    // needs; sourceSize is the source's size at render resolution.
    virtual void InputAreaDesired(IntRect const& /*outputRect*/, IntRect const& /*selection*/,
                                  RenderParameters<T> const* /*parameters*/,
                                  Vector2<int>& /*sourceSize*/, IntRect& /*inputRect*/) {}
    // The stage's weight in the progress of one block.
    virtual double StageProgress(RenderParameters<T>*) const { return 1.0; }

    // What the stage's tasks write into the block's output image. The engine
    // puts the source there before a stage that reads it; that copy goes
    // unseen before a stage that rewrites every pixel from its source, and
    // after one that writes nothing it waits for the next stage's needs.
    enum class Writes { kSomePixels, kEveryPixel, kNothing };
    virtual Writes OutputWrites() const { return Writes::kSomePixels; }

    // Whether, for this render, the stage's tasks read a source pixel only
    // to make the output pixel at its place, and before writing that one (or
    // read none): the blocks' output may then lie over their source. Asked
    // once, before the first block, so the record alone answers it. A stage
    // that reads around what it writes, or resamples, says no.
    virtual bool ReadsOnlyWhereItWrites(RenderRecord<T> const*) const { return false; }
};
