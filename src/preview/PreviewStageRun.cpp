#include "preview/PreviewStageRun.h"

#include <QRunnable>
#include <QThreadPool>
#include <atomic>

#include "preview/PreviewTaskResults.h"

// Runs one task. What the GUI thread prepared is published to the pool thread
// by the release and acquire of the run's pointer.
class PreviewStageRun::Runnable : public QRunnable {
public:
    Runnable(std::shared_ptr<PreviewStageRun> owner,
             std::shared_ptr<RenderStageTask<unsigned char>> stageTask)
        : keep(std::move(owner)), task(std::move(stageTask)) {
        {
            std::lock_guard<std::mutex> const hold(Lock());
            ++tasksOnThePool;
        }
        published.store(keep.get(), std::memory_order_release);
    }

    void run() override {
        PreviewStageRun* const run = published.load(std::memory_order_acquire);
        // A canceled stage starts no further task.
        ZkResult const result =
            run->promise.isCanceled() ? kZkAborted : PreviewTasks::ProcessTask()(task);
        // Whoever waits for the stage goes on as soon as it ends, maybe to a
        // final render through the same pipeline: nothing of the task or the
        // stage may be left here by then.
        task.reset();
        std::lock_guard<std::mutex> const hold(Lock());
        --tasksOnThePool;
        run->TaskEnded(result);
        keep.reset();
    }

private:
    std::shared_ptr<PreviewStageRun> keep;
    std::shared_ptr<RenderStageTask<unsigned char>> task;
    std::atomic<PreviewStageRun*> published{nullptr};
};

int PreviewStageRun::tasksOnThePool = 0;

int PreviewStageRun::TasksOnThePool() {
    std::lock_guard<std::mutex> const hold(Lock());
    return tasksOnThePool;
}

std::mutex& PreviewStageRun::Lock() {
    static std::mutex lock;
    return lock;
}

void PreviewStageRun::Synchronize() {
    std::lock_guard<std::mutex> const hold(Lock());
}

QFuture<ZkResult> PreviewStageRun::Start(
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> const& tasks) {
    std::shared_ptr<PreviewStageRun> const run(new PreviewStageRun(tasks.size()));
    QFuture<ZkResult> future = run->promise.future();
    run->promise.start();
    if (tasks.empty()) {
        run->promise.addResult(kZkSuccess);
        run->promise.finish();
        return future;
    }
    for (auto const& task : tasks) QThreadPool::globalInstance()->start(new Runnable(run, task));
    return future;
}

// Under the lock: whoever sees the stage finished and then synchronizes sees
// its result written and the run let go.
void PreviewStageRun::TaskEnded(ZkResult result) {
    PreviewTasks::ReduceTaskResults(folded, result);
    if (--remaining != 0) return;
    promise.addResult(folded);
    promise.finish();
}
