#pragma once

#include <QFuture>
#include <QPromise>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/ZkResult.h"

// Independent jobs running on Qt's global thread pool, their results folded
// one at a time as they end. Every hand-over between the starting thread and
// the pool threads goes through this object's own locks and atomics, so
// whoever sees the batch finished also sees everything the jobs wrote.
class TileBatch {
public:
    using Job = std::function<ZkResult()>;
    using Reduce = void (*)(ZkResult& folded, ZkResult const& result);

    // Starts one pool task per job; the batch lives until its last job has
    // ended, whoever else lets go of it.
    static std::shared_ptr<TileBatch> Start(std::vector<Job> jobs, Reduce reduce);

    // Jobs that have not begun are skipped; running ones finish.
    void Cancel();
    bool Finished();
    // Waits until every job has ended, running unclaimed jobs on the calling
    // thread meanwhile; answers the folded result.
    ZkResult Wait();
    // Waits at most timeout; true when every job has ended.
    bool WaitFor(std::chrono::milliseconds timeout);
    ZkResult Result();
    // Finishes when the last job has ended (for a QFutureWatcher); carries no value.
    QFuture<void> Future() const { return future; }

    TileBatch(std::vector<Job> jobs, Reduce reduce);

private:
    // Runs one unclaimed job; false when none is left.
    bool RunNext();
    // Under the lock, once the last job has ended.
    void Finish();

    // Released once all have ended, with whatever they hold.
    std::vector<Job> jobs;
    Reduce const reduce;
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t next = 0;
    std::size_t unfinished;
    bool canceled = false;
    ZkResult result = kZkSuccess;
    QPromise<void> promise;
    QFuture<void> future;

    friend class TileBatchRunnable;
};
