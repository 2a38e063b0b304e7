#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/RenderParameters.h"
#include "imaging/Image.h"
#include "imaging/Progress.h"

template <class T>
class RenderStage;

// One unit of a stage's parallel work. Process runs on a pool thread and may
// throw RenderAbortException or std::bad_alloc; the engine turns any exception
// into a result. A task keeps nothing of its parameters beyond Process.
template <class T>
class RenderStageTask {
public:
    RenderStage<T>* stage;
    RenderParameters<T>* parameters;

    RenderStageTask(RenderStage<T>* owner, RenderParameters<T>* blockParams)
        : stage(owner), parameters(blockParams) {}
    virtual ~RenderStageTask() = default;

    virtual void Process() {}
    // The sink the task reports its own progress to, 0 to 1.
    virtual std::shared_ptr<ProgressUpdateSink> Progress() { return progress; }
    virtual void SetProgress(std::shared_ptr<ProgressUpdateSink> sink) {
        progress = std::move(sink);
    }

protected:
    std::shared_ptr<ProgressUpdateSink> progress;
};

// A task that renders one square of the block's output image through a view.
template <class T>
class TileRenderStageTask : public RenderStageTask<T> {
public:
    // Views the output's pixels; empty when the task's square is empty.
    std::shared_ptr<Image<T>> tileImage;

    using RenderStageTask<T>::RenderStageTask;
};

// One Task per square of the output image cut for the given number of threads.
template <class Task, class T>
std::vector<std::shared_ptr<RenderStageTask<T>>> MakeTileTasks(RenderStage<T>* stage, int threads,
                                                               RenderParameters<T>* parameters) {
    Image<T> const& output = *parameters->output;
    std::vector<std::shared_ptr<RenderStageTask<T>>> tasks;
    for (IntRect const& square : output.Bounds().DivideIntoSquares(threads)) {
        auto task = std::make_shared<Task>(stage, parameters);
        if (!square.IsEmpty()) task->tileImage = std::make_shared<Image<T>>(output, square);
        tasks.push_back(std::move(task));
    }
    return tasks;
}
