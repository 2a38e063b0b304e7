// The executor's hand-over between threads, run under ThreadSanitizer too:
// the jobs write plain memory that the waiting thread then reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "imaging/Executor.h"
#include "imaging/ParallelFor.h"
#include "support/PoolThreads.h"
#include "support/WaitUntil.h"

namespace {

constexpr std::size_t kJobs = 24;

// Each job fills its own slot, and what it captures is written on the way out.
struct Slots {
    std::vector<int> values = std::vector<int>(kJobs, 0);
    int const expected = static_cast<int>(kJobs * (kJobs + 1) / 2);

    std::vector<Executor::Job> Jobs() {
        std::vector<Executor::Job> jobs;
        for (std::size_t i = 0; i < kJobs; ++i) {
            auto scratch = std::make_shared<std::vector<int>>(64, 0);
            jobs.push_back([this, i, scratch] {
                (*scratch)[i % 64] = static_cast<int>(i);
                values[i] = static_cast<int>(i) + 1;
                return kZkSuccess;
            });
        }
        return jobs;
    }
    int Sum() const { return std::accumulate(values.begin(), values.end(), 0); }
};

TEST(ExecutorThreads, WhoeverSeesTheRunFinishedSeesWhatItsJobsWrote) {
    velmo::test::PoolThreads const pool(8);
    for (int round = 0; round < 40; ++round) {
        {
            Slots written;
            EXPECT_EQ(Executor::Start(written.Jobs()).Wait(), kZkSuccess);
            EXPECT_EQ(written.Sum(), written.expected);
        }
        {
            Slots written;
            Executor::Handle const handle = Executor::Start(written.Jobs());
            while (!handle.Finished()) {
            }
            EXPECT_EQ(written.Sum(), written.expected);
        }
        {
            Slots written;
            Executor::Handle const handle = Executor::Start(written.Jobs());
            QFuture<ZkResult> future = handle.Future();
            future.waitForFinished();
            // The future's own locks live in Qt; the run's are the hand-over.
            EXPECT_TRUE(handle.WaitFor(std::chrono::milliseconds(0)));
            EXPECT_EQ(written.Sum(), written.expected);
        }
        {
            // Learning of the end through the future alone, as a
            // QFutureWatcher does, a thread takes the hand-over lock.
            Slots written;
            std::mutex handOver;
            Executor::Plan plan;
            plan.handOverLock = &handOver;
            QFuture<ZkResult> future = Executor::Start(written.Jobs(), plan).Future();
            future.waitForFinished();
            std::lock_guard const hold(handOver);
            EXPECT_EQ(future.result(), kZkSuccess);
            EXPECT_EQ(written.Sum(), written.expected);
        }
        {
            Slots written;
            int passes = 0;
            Executor::RunWaiting(written.Jobs(), {}, std::chrono::milliseconds(1),
                                 [&] { ++passes; });
            EXPECT_EQ(written.Sum(), written.expected);
        }
        {
            std::vector<int> values(kJobs, 0);
            ParallelFor(static_cast<int>(kJobs), 8, [&](int i) { values[i] = i + 1; });
            EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0),
                      static_cast<int>(kJobs * (kJobs + 1) / 2));
        }
    }
}

// Jobs that start runs of their own on the same pool, as a render's tasks do
// with their row bands.
TEST(ExecutorThreads, NestedRunsHandOverTheirWork) {
    velmo::test::PoolThreads const pool(4);
    std::vector<std::vector<int>> rows(8, std::vector<int>(32, 0));
    ZkResult const result = Executor::Start(rows.size(), [&](std::size_t r) {
                                return Executor::Run(rows[r].size(), [&rows, r](std::size_t c) {
                                    rows[r][c] = static_cast<int>(r + c);
                                    return kZkSuccess;
                                });
                            }).Wait();
    EXPECT_EQ(result, kZkSuccess);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) EXPECT_EQ(rows[r][c], int(r + c));
    }
}

// A render held to the threads its plan counts: its steps, and the steps
// their jobs start in turn, run on that many threads at once and no more, on
// as many pool threads less one as the pool ever starts for it, however often
// its threads go idle between steps.
TEST(ExecutorThreads, ABoundHoldsNestedRunsToItsThreads) {
    velmo::test::PoolThreads const pool(8);
    for (int const threads : {1, 3}) {
        std::mutex lock;
        int running = 0;
        int most = 0;
        std::set<std::thread::id> ran;
        int const started = Executor::PoolThreadsRunning();
        int startedMost = started;
        {
            Executor::ThreadsAtMost const bound(threads);
            for (int step = 0; step < 20; ++step) {
                ParallelFor(8, 8, [&](int) {
                    ParallelFor(8, 8, [&](int) {
                        {
                            std::lock_guard const held(lock);
                            most = std::max(most, ++running);
                            ran.insert(std::this_thread::get_id());
                            startedMost = std::max(startedMost, Executor::PoolThreadsRunning());
                        }
                        // Long enough for the others to come meanwhile.
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                        std::lock_guard const held(lock);
                        --running;
                    });
                });
            }
        }
        EXPECT_LE(most, threads);
        EXPECT_LE(static_cast<int>(ran.size()), threads);
        EXPECT_LE(startedMost, started + threads - 1);
    }
}

// A bound's threads serve runs started asynchronously under it too, and it
// goes only once they have left.
TEST(ExecutorThreads, ABoundsThreadsServeItsHandles) {
    velmo::test::PoolThreads const pool(4);
    Slots written;
    {
        Executor::ThreadsAtMost const bound(2);
        Executor::Handle const handle = Executor::Start(written.Jobs());
        QFuture<ZkResult> future = handle.Future();
        future.waitForFinished();
        EXPECT_TRUE(handle.WaitFor(std::chrono::milliseconds(0)));
    }
    EXPECT_EQ(written.Sum(), written.expected);
}

// A run its starter does not wait for, started under a bound of one thread,
// has no thread but the starter's to run on: it runs there, as it starts.
TEST(ExecutorThreads, ARunNobodyWaitsForRunsUnderABoundOfOneThread) {
    velmo::test::PoolThreads const pool(4);
    std::atomic<bool> ran{false};
    Executor::ThreadsAtMost const bound(1);
    Executor::Handle const handle = Executor::Start({[&] {
                                                        ran = true;
                                                        return kZkSuccess;
                                                    }},
                                                    Executor::Plan{.unwaited = true});
    EXPECT_TRUE(velmo::test::WaitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(handle.Finished());
}

// A run nobody waits for, offered to a bound whose thread has not begun yet
// (every thread of the pool is taken), runs as the bound goes, not never.
TEST(ExecutorThreads, ARunNobodyWaitsForRunsThoughItsBoundGoesBeforeItsThreadBegins) {
    velmo::test::PoolThreads const pool(2);
    std::atomic<bool> ran{false};
    {
        velmo::test::HeldPool const held;
        Executor::ThreadsAtMost const bound(2);
        Executor::Start({[&] {
                            ran = true;
                            return kZkSuccess;
                        }},
                        Executor::Plan{.unwaited = true});
        EXPECT_FALSE(ran.load());
    }
    EXPECT_TRUE(ran.load());
}

// A wait that works on no job is refused where nobody else would run the
// jobs: under a bound of one thread, or with no helper; Wait runs them.
TEST(ExecutorThreads, AWaitWithoutWorkIsRefusedWhereOnlyTheWaiterRunsTheJobs) {
    velmo::test::PoolThreads const pool(4);
    for (bool const bounded : {true, false}) {
        std::optional<Executor::ThreadsAtMost> bound;
        if (bounded) bound.emplace(1);
        Executor::Plan plan;
        plan.helpers = bounded ? -1 : 0;
        Executor::Handle handle = Executor::Start(
            2, [](std::size_t) { return kZkSuccess; }, plan);
        EXPECT_THROW(handle.Future(), std::logic_error) << bounded;
        EXPECT_THROW(handle.WaitFor(std::chrono::milliseconds(0)), std::logic_error) << bounded;
        EXPECT_EQ(handle.Wait(), kZkSuccess) << bounded;
        EXPECT_TRUE(handle.Future().isFinished()) << bounded;
    }
}

}  // namespace
