#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

// Tells the thread that runs a stage when every task of it has ended, so it
// can sleep between event passes instead of spinning. Made after the stage is
// prepared: a task that starts sees everything prepared before, and the
// render sees everything its tasks wrote once they have all ended.
class StageCompletion {
public:
    explicit StageCompletion(std::size_t tasks);

    void TaskStarted() const noexcept;
    void TaskEnded() noexcept;
    // True once every task has ended; waits at most timeout for that.
    bool WaitFor(std::chrono::milliseconds timeout);
    void Wait();

private:
    std::atomic<bool> prepared{false};
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t remaining;
};
