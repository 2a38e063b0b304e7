// A render waiting in the process's ledger hears its cancel however busy the
// ledger is: while others reserve and release in a stream, each release
// waking it to measure again, and while another holds the turn it waits to
// take.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "imaging/AbortTester.h"
#include "imaging/RenderException.h"
#include "imaging/budget/MemoryLedger.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::WaitUntil;

class Cancel : public AbortTester {
public:
    bool Test() const override { return cancelled; }
    void TestThrow() const override {
        if (cancelled) throw RenderAbortException();
    }
    std::atomic<bool> cancelled{false};
};

enum class Busy { kReleasesInAStream, kTheTurnHeld };

class MemoryLedgerWait : public testing::TestWithParam<Busy> {};

TEST_P(MemoryLedgerWait, AWaitingRenderHearsItsCancel) {
    MemoryLedger ledger;
    Cancel cancel;
    std::atomic<bool> stop{false};
    std::atomic<int> released{0};
    int const other = 0;
    // Another render, every moment reserving and releasing, or holding the
    // turn until the test ends.
    std::thread busy([&] {
        if (GetParam() == Busy::kTheTurnHeld) {
            MemoryLedger::Turn const turn(ledger, &other);
            released = 1;
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return;
        }
        while (!stop) {
            {
                MemoryLedger::Turn turn(ledger, &other);
                turn.Reserve(1).Release();
            }
            ++released;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::atomic<bool> heard{false};
    std::thread waiting([&] {
        int const own = 0;
        try {
            MemoryLedger::Turn turn(ledger, &own, &cancel);
            // Refused beside the other each time it measures again.
            while (!stop) turn.WaitForARelease(&cancel);
        } catch (RenderAbortException const&) {
            heard = true;
        }
    });
    EXPECT_TRUE(WaitUntil([&] {
        return GetParam() == Busy::kTheTurnHeld ? released > 0
                                                : released > 2 && ledger.Waiting() > 0;
    }));
    cancel.cancelled = true;
    EXPECT_TRUE(WaitUntil([&] { return heard.load(); }));
    stop = true;
    busy.join();
    if (!heard) {
        // Let it out so that the test ends, failed.
        MemoryLedger::Turn turn(ledger, &other);
        turn.Reserve(1).Release();
    }
    waiting.join();
}

INSTANTIATE_TEST_SUITE_P(Busy, MemoryLedgerWait,
                         testing::Values(Busy::kReleasesInAStream, Busy::kTheTurnHeld));

}  // namespace
