#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// The thread that renews a program's entry in the programs' ledger: it calls
// `renew` every `every` from Start on, until it is destroyed. It sleeps in a
// wait on a file of its own (an eventfd polled with a time limit) that its
// end wakes at once, on the machine's clock that no one sets: a clock set
// back would leave the entry unrenewed, and the others would count the
// program for nothing. The thread checkers follow such a wait, as they do
// not follow a condition variable's on that clock.
namespace programs_ledger {

class Renewal {
public:
    Renewal(std::chrono::milliseconds every, std::function<void()> renew);
    ~Renewal();
    Renewal(Renewal const&) = delete;
    Renewal& operator=(Renewal const&) = delete;

    // Starts the thread where it is not running yet (nothing where its wake-up
    // cannot be made: the entry then goes unrenewed), and returns once it
    // has taken its allocator arena (ThreadMemory.h): taken at its first
    // renewal, a second on, the arena would be mapped, twice its size for a
    // moment, at the height of the work whose reservation started it, which
    // counted it from the start.
    void Start();
    // Whether the thread was started.
    bool Started();

private:
    void Run();

    std::chrono::milliseconds const every;
    std::function<void()> const renew;
    // Guards `thread`'s start and end.
    std::mutex lock;
    int ended = -1;
    std::thread thread;
};

}  // namespace programs_ledger
