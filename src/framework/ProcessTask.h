#pragma once

#include <memory>

#include "framework/RenderStageTask.h"
#include "imaging/TaskResult.h"
#include "imaging/ZkResult.h"

// Runs one task of a stage on a pool thread; no exception leaves it.
template <class T>
struct ProcessTask {
    ZkResult operator()(std::shared_ptr<RenderStageTask<T>> const& task) const noexcept {
        return RunAsTask([&task] { task->Process(); });
    }
};

// Folds one task's result into its stage's: out of memory outweighs failure,
// which outweighs a cancel, whatever order the tasks finish in. A code that is
// none of these leaves the fold as it was.
inline void ReduceTaskResults(ZkResult& accumulated, ZkResult const& taskResult) {
    switch (taskResult) {
        case kZkOutOfMemory:
        case kZkFailed:
        case kZkAborted:
            accumulated = MostSevere(accumulated, taskResult);
            break;
        default:
            break;
    }
}
