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
