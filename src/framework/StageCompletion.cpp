/*
 * Counts a stage's tasks down under the mutex, from the number given at construction, while
 * waiters sleep until it reaches zero. With no tasks both waits return at once.
 */
#include "framework/StageCompletion.h"

StageCompletion::StageCompletion(std::size_t tasks) : remaining(tasks) {
    prepared.store(true, std::memory_order_release);
}

void StageCompletion::TaskStarted() const noexcept {
    // Pairs with the store in the constructor.
    static_cast<void>(prepared.load(std::memory_order_acquire));
}

void StageCompletion::TaskEnded() noexcept {
    std::lock_guard lock(mutex);
    // Notified under the lock, so no waiter can see zero and destroy this object before the call.
    if (--remaining == 0) ended.notify_all();
}

bool StageCompletion::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return ended.wait_for(lock, timeout, [this] { return remaining == 0; });
}

void StageCompletion::Wait() {
    std::unique_lock lock(mutex);
    ended.wait(lock, [this] { return remaining == 0; });
}
