#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "imaging/ZkResult.h"

// The tasks of one stage while they run on the thread pool: folds their
// results as they end, in any order, and lets the rendering thread sleep
// until the last one has ended instead of spinning. Once every task has
// ended, the rendering thread sees everything they wrote.
class StageRun {
public:
    // One more task is about to be started.
    void TaskStarting();
    void TaskEnded(ZkResult result) noexcept;
    // True once every started task has ended; waits at most timeout for that.
    bool WaitFor(std::chrono::milliseconds timeout);
    void Wait();
    // The most severe result of the tasks that have ended.
    ZkResult Result();

private:
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t running = 0;
    ZkResult result = kZkSuccess;
};
