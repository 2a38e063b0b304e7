#pragma once

#include <memory>

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "framework/RenderStageTask.h"
#include "imaging/TaskResult.h"
#include "imaging/ZkResult.h"

// Runs one task of a stage on a pool thread; no exception leaves it. The
// words of a failure that has them (RenderFailure) go to the render's
// context.
template <class T>
struct ProcessTask {
    ZkResult operator()(std::shared_ptr<RenderStageTask<T>> const& task) const noexcept {
        return RunAsTask([&task] {
            try {
                task->Process();
            } catch (RenderFailure const& failure) {
                RenderContext* const context =
                    task->parameters ? task->parameters->context : nullptr;
                if (context) context->TellWhyItFails(failure.Words());
                throw;
            }
        });
    }
};
