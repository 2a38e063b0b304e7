#pragma once

#include <memory>

#include "framework/RenderStageTask.h"
#include "imaging/ZkResult.h"

// The preview's own boundary of a render task and fold of the results of one
// stage's tasks; they behave like the render engine's, on which the preview
// does not rely.
namespace PreviewTasks {

// Runs one 8-bit task on a pool thread; no exception leaves it: a cancel
// gives 1, exhausted memory -108, anything else -1.
class ProcessTask {
public:
    using result_type = ZkResult;
    virtual ~ProcessTask() = default;
    virtual ZkResult operator()(std::shared_ptr<RenderStageTask<unsigned char>> task) const;
};

// Folds a task's result into the stage's, which starts at 0: -108 always
// wins, -1 replaces 0 and 1, 1 replaces 0.
void ReduceTaskResults(ZkResult& accumulated, ZkResult const& taskResult);

}  // namespace PreviewTasks
