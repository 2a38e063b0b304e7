#pragma once

#include <memory>

#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "framework/RenderStageTask.h"
#include "imaging/RenderException.h"
#include "imaging/TaskResult.h"
#include "imaging/ZkResult.h"

// Runs one task of a stage on a pool thread; no exception leaves it. The
// words of a failure that has them (RenderFailure) go to the render's
// context, and so do those of a task that refuses the render for want of
// memory.
template <class T>
struct ProcessTask {
    ZkResult operator()(std::shared_ptr<RenderStageTask<T>> const& task) const noexcept {
        return RunAsTask([&task] {
            auto const tell = [&task](QString const& words, QString const& changingFile = {}) {
                RenderParameters<T> const* const parameters = task->parameters;
                if (parameters && parameters->context) {
                    parameters->context->TellWhyItFails(words, changingFile);
                }
            };
            try {
                task->Process();
            } catch (RenderFailure const& failure) {
                tell(failure.Words(), failure.ChangingFile());
                throw;
            } catch (RenderRefusedException const& refused) {
                tell(refused.why);
                throw;
            }
        });
    }
};
