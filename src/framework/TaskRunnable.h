#pragma once

#include <QRunnable>
#include <atomic>
#include <memory>
#include <utility>

#include "framework/ProcessTask.h"
#include "framework/RenderStageTask.h"
#include "framework/StageRun.h"

// Runs one task of a stage on a pool thread and reports its result to the
// stage. Made on the rendering thread once the stage is prepared; the
// rendering thread owns it and deletes it after the stage has ended.
template <class T>
class TaskRunnable : public QRunnable {
public:
    TaskRunnable(std::shared_ptr<RenderStageTask<T>> stageTask, StageRun& run)
        : task(std::move(stageTask)) {
        setAutoDelete(false);
        // Publishes what the rendering thread prepared to the pool thread
        // that picks this up, whatever the pool synchronises internally.
        stage.store(&run, std::memory_order_release);
    }

    void run() override {
        StageRun* const run = stage.load(std::memory_order_acquire);
        run->TaskEnded(ProcessTask<T>()(task));
    }

private:
    std::shared_ptr<RenderStageTask<T>> task;
    std::atomic<StageRun*> stage{nullptr};
};
