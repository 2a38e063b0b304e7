/*
 * Counts running tasks up and down and folds their results, all under one mutex. The count can
 * touch zero between two starts, so wait only once every task has been announced.
 */
#include "framework/StageRun.h"

#include "framework/ProcessTask.h"

void StageRun::TaskStarting() {
    std::lock_guard lock(mutex);
    // Must precede the task's end, or the unsigned count would wrap below zero.
    ++running;
}

void StageRun::TaskEnded(ZkResult taskResult) noexcept {
    std::lock_guard lock(mutex);
    ReduceTaskResults(result, taskResult);
    if (--running == 0) ended.notify_all();
}

bool StageRun::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return ended.wait_for(lock, timeout, [this] { return running == 0; });
}

void StageRun::Wait() {
    std::unique_lock lock(mutex);
    ended.wait(lock, [this] { return running == 0; });
}

ZkResult StageRun::Result() {
    std::lock_guard lock(mutex);
    return result;
}
