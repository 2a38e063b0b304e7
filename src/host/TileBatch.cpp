#include "host/TileBatch.h"

#include <QRunnable>
#include <QThreadPool>
#include <atomic>
#include <utility>

// One pool task of a batch: runs whatever jobs are still unclaimed.
class TileBatchRunnable : public QRunnable {
public:
    explicit TileBatchRunnable(std::shared_ptr<TileBatch> owner) : keep(std::move(owner)) {
        // Publishes the prepared batch to the pool thread that picks this up,
        // whatever the pool synchronises internally.
        batch.store(keep.get(), std::memory_order_release);
    }

    void run() override {
        TileBatch* const b = batch.load(std::memory_order_acquire);
        while (b->RunNext()) {
        }
    }

private:
    std::shared_ptr<TileBatch> keep;
    std::atomic<TileBatch*> batch{nullptr};
};

TileBatch::TileBatch(std::vector<Job> jobs, Reduce reduce)
    : jobs(std::move(jobs)), reduce(reduce), unfinished(this->jobs.size()) {
    future = promise.future();
    promise.start();
    if (unfinished == 0) Finish();
}

std::shared_ptr<TileBatch> TileBatch::Start(std::vector<Job> jobs, Reduce reduce) {
    auto batch = std::make_shared<TileBatch>(std::move(jobs), reduce);
    std::size_t const count = batch->jobs.size();
    for (std::size_t i = 0; i < count; ++i) {
        QThreadPool::globalInstance()->start(new TileBatchRunnable(batch));
    }
    return batch;
}

bool TileBatch::RunNext() {
    std::size_t index;
    {
        std::lock_guard lock(mutex);
        if (next >= jobs.size()) return false;
        index = next++;
        if (canceled) {
            // Skipped: counts as ended without a result.
            if (--unfinished == 0) Finish();
            return true;
        }
    }
    ZkResult const jobResult = jobs[index]();
    std::lock_guard lock(mutex);
    reduce(result, jobResult);
    if (--unfinished == 0) Finish();
    return true;
}

void TileBatch::Finish() {
    // No job runs any more: what they hold can go now.
    std::vector<Job>().swap(jobs);
    next = 0;
    promise.finish();
    ended.notify_all();
}

void TileBatch::Cancel() {
    std::lock_guard lock(mutex);
    canceled = true;
}

bool TileBatch::Finished() {
    std::lock_guard lock(mutex);
    return unfinished == 0;
}

ZkResult TileBatch::Wait() {
    while (RunNext()) {
    }
    std::unique_lock lock(mutex);
    ended.wait(lock, [this] { return unfinished == 0; });
    return result;
}

bool TileBatch::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return ended.wait_for(lock, timeout, [this] { return unfinished == 0; });
}

ZkResult TileBatch::Result() {
    std::lock_guard lock(mutex);
    return result;
}
