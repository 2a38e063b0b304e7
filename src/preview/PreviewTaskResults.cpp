/*
 * Turns whatever a render task throws into a result code, and folds the codes of a stage's tasks
 * into one by severity, so the order they end in does not matter.
 */
#include "preview/PreviewTaskResults.h"

#include <new>

#include "imaging/RenderException.h"

namespace PreviewTasks {

ZkResult ProcessTask::operator()(std::shared_ptr<RenderStageTask<unsigned char>> task) const {
    try {
        task->Process();
        return kZkSuccess;
    } catch (std::bad_alloc const&) {
        return kZkOutOfMemory;
    } catch (RenderAbortException const&) {
        return kZkAborted;
    } catch (...) {
        return kZkFailed;
    }
}

// Success and codes not named here leave accumulated alone: 1, -1, 0 gives -1.
void ReduceTaskResults(ZkResult& accumulated, ZkResult const& taskResult) {
    if (taskResult == kZkOutOfMemory) {
        accumulated = kZkOutOfMemory;
    } else if (taskResult == kZkFailed) {
        if (accumulated != kZkOutOfMemory) accumulated = kZkFailed;
    } else if (taskResult == kZkAborted) {
        if (accumulated == kZkSuccess) accumulated = kZkAborted;
    }
}

}  // namespace PreviewTasks
