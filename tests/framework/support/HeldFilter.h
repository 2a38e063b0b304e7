#pragma once

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "framework/RenderPipeline.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/RenderException.h"

namespace framework_test {

// A filter whose every render waits in its task until the test lets it go
// or the render is cancelled, and that notes whether the window's thread
// prepared one. The wait is bounded, so that a render on the window's
// thread, which nothing can let go, ends with a failure rather than a hang.
class HeldFilter : public MinimalFilter {
public:
    HeldFilter() { held.stages.push_back(std::make_shared<Stage>(this, &held)); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return held; }

    std::atomic<bool> released{false};
    std::atomic<bool> onWindowThread{false};
    std::atomic<int> renders{0};
    // Tasks that began to wait.
    std::atomic<int> started{0};
    std::atomic<int> cancelled{0};

private:
    struct Task : RenderStageTask<unsigned char> {
        Task(RenderStage<unsigned char>* stage, RenderParameters<unsigned char>* parameters,
             HeldFilter* filter)
            : RenderStageTask(stage, parameters), filter(filter) {}
        void Process() override {
            ++filter->started;
            for (int wait = 0; wait < 500 && !filter->released; ++wait) {
                if (parameters->abortTester->Test()) {
                    ++filter->cancelled;
                    throw RenderAbortException();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        HeldFilter* filter;
    };
    struct Stage : RenderStage<unsigned char> {
        Stage(HeldFilter* filter, RenderPipeline<unsigned char>* pipeline)
            : RenderStage(pipeline), filter(filter) {}
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
            int, RenderParameters<unsigned char>* parameters) override {
            ++filter->renders;
            if (QThread::currentThread() == qApp->thread()) filter->onWindowThread = true;
            return {std::make_shared<Task>(this, parameters, filter)};
        }
        HeldFilter* filter;
    };
    RenderPipeline<unsigned char> held{this};
};

}  // namespace framework_test
