#pragma once

#include <cstdint>

// A stopwatch over a monotonic clock, in microseconds. Belongs to one thread.
class ZkTimer {
public:
    // Microseconds since an arbitrary start; never goes backwards.
    using Clock = std::uint64_t (*)();
    static std::uint64_t MonotonicMicroseconds();

    explicit ZkTimer(Clock clock = MonotonicMicroseconds) : clock(clock) {}

    // Restarts from zero when running; on a stopped timer resumes, keeping the
    // time accumulated so far.
    void Start();
    // Call only while running.
    void Stop();
    // Clears the accumulated time; a running timer goes on from now.
    void Reset();
    // Whole milliseconds, truncated, including the running interval.
    std::uint64_t TimeElapsed() const;

    bool running = false;

private:
    Clock clock;
    std::uint64_t startTime = 0;
    std::uint64_t accumulated = 0;
};
