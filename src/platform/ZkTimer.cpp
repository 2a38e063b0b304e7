/*
 * Sums closed intervals in microseconds and adds the open one only when read; dividing to
 * milliseconds comes last, so that short intervals are not each truncated.
 */
#include "platform/ZkTimer.h"

#include <chrono>

std::uint64_t ZkTimer::MonotonicMicroseconds() {
    auto const now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

void ZkTimer::Start() {
    if (running) {
        // Stop clears running, so Reset here only zeroes the sum.
        Stop();
        Reset();
    }
    startTime = clock();
    running = true;
}

void ZkTimer::Stop() {
    running = false;
    accumulated += clock() - startTime;
}

void ZkTimer::Reset() {
    if (running) startTime = clock();
    accumulated = 0;
}

std::uint64_t ZkTimer::TimeElapsed() const {
    std::uint64_t total = accumulated;
    if (running) total += clock() - startTime;
    return total / 1000;
}
