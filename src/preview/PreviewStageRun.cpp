#include "preview/PreviewStageRun.h"

#include "framework/ProcessTask.h"

// A task while the pool holds it: counted until it lets go of its work,
// which it does under the lock.
class PreviewStageRun::PooledTask {
public:
    explicit PooledTask(std::shared_ptr<RenderStageTask<unsigned char>> stageTask)
        : task(std::move(stageTask)) {
        std::lock_guard<std::mutex> const hold(Lock());
        ++tasksOnThePool;
    }

    ~PooledTask() {
        task.reset();
        std::lock_guard<std::mutex> const hold(Lock());
        --tasksOnThePool;
    }

    ZkResult Run() const { return ProcessTask<unsigned char>()(task); }

private:
    std::shared_ptr<RenderStageTask<unsigned char>> task;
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

Executor::Handle PreviewStageRun::Start(
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> const& tasks) {
    std::vector<Executor::Job> jobs;
    jobs.reserve(tasks.size());
    for (auto const& task : tasks) {
        jobs.push_back([pooled = std::make_shared<PooledTask>(task)]() mutable {
            ZkResult const result = pooled->Run();
            // Whoever waits for the stage goes on as soon as it ends, maybe
            // to the tile's next render, which replaces what the task read:
            // nothing of the task may be left here by then.
            pooled.reset();
            return result;
        });
    }
    Executor::Plan plan;
    plan.handOverLock = &Lock();
    return Executor::Start(std::move(jobs), plan);
}
