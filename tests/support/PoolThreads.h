#pragma once

#include <QThreadPool>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "imaging/Executor.h"

namespace velmo::test {

// Runs with the executor's pool limited to (or widened to) a number of threads;
// once the guard goes, the pool's tasks have ended and its size is as before.
class PoolThreads {
public:
    explicit PoolThreads(int n) : saved(Executor::Pool().maxThreadCount()) {
        Executor::Pool().setMaxThreadCount(n);
    }
    ~PoolThreads() {
        Executor::Pool().waitForDone();
        Executor::Pool().setMaxThreadCount(saved);
    }
    PoolThreads(PoolThreads const&) = delete;
    PoolThreads& operator=(PoolThreads const&) = delete;

private:
    int saved;
};

// Every thread of the executor's pool held until Release (or the guard goes),
// so that jobs started meanwhile wait: what the calling thread does alone is
// seen apart from what they do.
class HeldPool {
public:
    HeldPool() {
        int const threads = Executor::Pool().maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            Executor::Pool().start([this] {
                std::unique_lock held(lock);
                ++holding;
                changed.notify_all();
                changed.wait(held, [this] { return released; });
                --holding;
                changed.notify_all();
            });
        }
        std::unique_lock held(lock);
        changed.wait(held, [&] { return holding == threads; });
    }
    ~HeldPool() {
        Release();
        std::unique_lock held(lock);
        changed.wait(held, [this] { return holding == 0; });
    }
    HeldPool(HeldPool const&) = delete;
    HeldPool& operator=(HeldPool const&) = delete;

    void Release() {
        std::lock_guard const held(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;
};

// Has every thread of the executor's pool take a job of a run at once, each
// allocating, so that all of them run (with their stacks and allocator
// arenas); false where they did not all come within a generous while.
inline bool StartEveryPoolThread() {
    int const count = Executor::Pool().maxThreadCount();
    std::mutex lock;
    std::condition_variable arrived;
    int came = 0;
    Executor::Plan plan;
    plan.helpers = count;
    Executor::Handle const run = Executor::Start(
        static_cast<std::size_t>(count),
        [&](std::size_t) {
            auto const allocated = std::make_unique<char[]>(64);
            std::unique_lock held(lock);
            ++came;
            arrived.notify_all();
            arrived.wait_for(held, std::chrono::seconds(60), [&] { return came == count; });
            return kZkSuccess;
        },
        plan);
    if (!run.WaitFor(std::chrono::seconds(120))) return false;
    std::lock_guard const held(lock);
    return came == count;
}

}  // namespace velmo::test
