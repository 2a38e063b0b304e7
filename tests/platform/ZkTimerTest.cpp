/*
 * Checks how the timer adds up, restarts and clears its time, using a microsecond clock that moves
 * only when a test moves it, so the expected readings are exact. Only the last test reads the real
 * clock.
 */
#include <gtest/gtest.h>

#include "platform/ZkTimer.h"

namespace {

// Shared by the tests of the fixture, so SetUp puts it back before each one.
std::uint64_t fakeNow = 0;
std::uint64_t FakeClock() {
    return fakeNow;
}

class ZkTimerTest : public testing::Test {
protected:
    void SetUp() override { fakeNow = 1000000; }
    void Advance(std::uint64_t milliseconds) { fakeNow += milliseconds * 1000; }
    ZkTimer timer{FakeClock};
};

TEST_F(ZkTimerTest, StoppedIntervalsAddUp) {
    timer.Start();
    Advance(5);
    timer.Stop();
    Advance(100);
    timer.Start();
    Advance(3);
    timer.Stop();
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.TimeElapsed(), 8u);
}

TEST_F(ZkTimerTest, StartOnARunningTimerRestartsFromZero) {
    timer.Start();
    Advance(7);
    timer.Start();
    Advance(2);
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.TimeElapsed(), 2u);
}

TEST_F(ZkTimerTest, RunningIntervalCountsAndResetClearsInEitherState) {
    timer.Start();
    Advance(4);
    timer.Stop();
    timer.Start();
    fakeNow += 2999;  // microseconds: truncated to whole milliseconds
    // 4000 + 2999 = 6999 microseconds read as 6 ms; rounding would give 7.
    EXPECT_EQ(timer.TimeElapsed(), 6u);
    timer.Reset();
    // Reset left the timer running, so this millisecond counts without another Start.
    Advance(1);
    EXPECT_EQ(timer.TimeElapsed(), 1u);
    timer.Stop();
    timer.Reset();
    EXPECT_EQ(timer.TimeElapsed(), 0u);
}

TEST(ZkTimerClock, TheRealClockNeverGoesBackwards) {
    std::uint64_t const first = ZkTimer::MonotonicMicroseconds();
    EXPECT_GE(ZkTimer::MonotonicMicroseconds(), first);
    ZkTimer timer;
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.TimeElapsed(), 0u);
}

}  // namespace
