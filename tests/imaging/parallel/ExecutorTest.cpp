// The one executor every render's parallel work goes through.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "support/AddressSpaceMapped.h"
#include "support/PoolThreads.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::PoolThreads;
using velmo::test::WaitUntil;

// Spins until the flag is up (or the patience is out, for a broken executor).
void Await(std::atomic<bool> const& flag) {
    auto const limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!flag.load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
}

std::vector<Executor::Job> Returning(std::vector<ZkResult> const& results) {
    std::vector<Executor::Job> jobs;
    for (ZkResult const r : results) jobs.push_back([r] { return r; });
    return jobs;
}

TEST(Executor, FoldsToTheMostSevereInAnyOrder) {
    struct Case {
        std::vector<ZkResult> results;
        ZkResult expected;
    };
    Case const cases[] = {{{kZkAborted, kZkFailed, kZkOutOfMemory}, kZkOutOfMemory},
                          {{kZkAborted, kZkFailed}, kZkFailed},
                          {{kZkAborted, kZkSuccess}, kZkAborted},
                          {{kZkSuccess, kZkSuccess}, kZkSuccess},
                          {{}, kZkSuccess},
                          // A code that is no task outcome changes nothing.
                          {{kZkSuccess, ZkResult(-43)}, kZkSuccess},
                          {{kZkAborted, ZkResult(-43)}, kZkAborted},
                          {{kZkFailed, ZkResult(-43), ZkResult(7)}, kZkFailed}};
    for (Case c : cases) {
        std::sort(c.results.begin(), c.results.end());
        do {
            ZkResult folded = kZkSuccess;
            for (ZkResult r : c.results) Executor::FoldMostSevere(folded, r);
            EXPECT_EQ(folded, c.expected);
        } while (std::next_permutation(c.results.begin(), c.results.end()));
    }
}

// A job's buffers are its starter's, on whatever thread it runs, also in a
// run started from within a job and in one that runs aside: a render keeps
// what its tasks free.
TEST(Executor, AJobsBuffersBelongToWhoStartedIt) {
    PoolThreads const pool(4);
    HostBuffersOwner const render;
    HostBuffers const own = host_buffers_here();
    std::atomic<int> others{0};
    auto const check = [&] {
        if (host_buffers_here() != own) ++others;
        return kZkSuccess;
    };
    Executor::Run(16, [&](std::size_t) {
        check();
        return Executor::Run(4, [&](std::size_t) { return check(); });
    });
    Executor::StartAside(check).Wait();
    EXPECT_EQ(others.load(), 0);
    // A run started where no render owns the buffers carries none, on pool
    // threads that ran the render's jobs before.
    HostBuffers seen = own;
    {
        HostBuffersHere const none(nullptr);
        Executor::Run(1, [&](std::size_t) {
            seen = host_buffers_here();
            return kZkSuccess;
        });
    }
    EXPECT_EQ(seen, nullptr);
}

// A run folds with the rule its caller gives, every front alike.
TEST(Executor, FoldsTheResultsWithTheCallersRule) {
    PoolThreads const pool(4);
    Executor::Fold const lastFailure = [](ZkResult& folded, ZkResult const& r) {
        if (r != kZkSuccess) folded = r;
    };
    std::vector<ZkResult> const results{kZkSuccess, kZkAborted, kZkSuccess, kZkSuccess};
    Executor::Plan plan;
    EXPECT_EQ(Executor::Start(Returning(results), plan).Wait(), kZkAborted);
    plan.fold = lastFailure;
    EXPECT_EQ(Executor::Start(Returning(results), plan).Wait(), kZkAborted);
    EXPECT_EQ(Executor::RunWaiting(Returning(results), plan, std::chrono::milliseconds(1), [] {}),
              kZkAborted);
    EXPECT_EQ(Executor::Run(
                  8, [](std::size_t i) { return i == 5 ? kZkOutOfMemory : kZkSuccess; }, plan),
              kZkOutOfMemory);
    EXPECT_EQ(Executor::Start(Returning({}), plan).Wait(), kZkSuccess);
}

TEST(Executor, ACancelledRunSkipsWhatHasNotBegun) {
    PoolThreads const pool(1);
    std::atomic<int> ran{0};
    std::atomic<bool> started{false}, release{false};
    std::vector<Executor::Job> jobs(5, [&] {
        ++ran;
        started = true;
        Await(release);
        return kZkAborted;
    });
    Executor::Handle handle = Executor::Start(std::move(jobs));
    Await(started);
    handle.Cancel();
    EXPECT_FALSE(handle.Finished());
    release = true;
    EXPECT_EQ(handle.Wait(), kZkAborted);
    EXPECT_TRUE(handle.Finished());
    EXPECT_TRUE(handle.Future().isFinished());
    EXPECT_EQ(ran.load(), 1);

    // Cancelling the future cancels the run alike.
    ran = 0;
    started = release = false;
    std::vector<Executor::Job> more(5, [&] {
        ++ran;
        started = true;
        Await(release);
        return kZkSuccess;
    });
    Executor::Handle second = Executor::Start(std::move(more));
    QFuture<ZkResult> future = second.Future();
    Await(started);
    future.cancel();
    release = true;
    second.Wait();
    EXPECT_EQ(ran.load(), 1);
}

// The first exception stops the handing out and leaves the run only once the
// jobs already running have ended, since they may use what the caller unwinds.
TEST(Executor, RethrowsTheFirstExceptionOnceRunningJobsHaveEnded) {
    PoolThreads const pool(4);
    std::atomic<bool> thrown{false}, slowEnded{false};
    std::atomic<int> ran{0};
    Executor::Plan plan;
    plan.helpers = 1;
    try {
        Executor::Run(
            8,
            [&](std::size_t i) {
                ++ran;
                if (i == 0) {
                    Await(thrown);
                    slowEnded = true;
                } else if (i == 1) {
                    thrown = true;
                    throw std::runtime_error("job 1");
                }
                return kZkSuccess;
            },
            plan);
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ(e.what(), "job 1");
        EXPECT_TRUE(slowEnded.load());
    }
}

TEST(Executor, NoJobIsHandedOutAfterAnExceptionOnAnyFront) {
    auto const throwingSecond = [](std::atomic<int>& ran) {
        return [&ran](std::size_t i) -> ZkResult {
            ++ran;
            if (i == 1) throw std::runtime_error("job 1");
            return kZkSuccess;
        };
    };
    Executor::Plan plan;
    plan.helpers = 0;  // the waiting thread takes the jobs in order
    std::atomic<int> ran{0};
    EXPECT_THROW(Executor::Run(8, throwingSecond(ran), plan), std::runtime_error);
    EXPECT_EQ(ran.load(), 2);

    // Read without waiting, the run's result says it failed.
    plan.helpers = 1;
    std::atomic<int> ranAsync{0};
    Executor::Handle handle = Executor::Start(2, throwingSecond(ranAsync), plan);
    QFuture<ZkResult> future = handle.Future();
    future.waitForFinished();
    EXPECT_EQ(future.result(), kZkFailed);
    EXPECT_EQ(handle.Result(), kZkFailed);
}

// A job on a pool thread that runs work of its own while every pool thread
// is taken does that work itself instead of waiting for a thread.
TEST(Executor, NestedRunsOnASaturatedPoolFinish) {
    PoolThreads const pool(2);
    std::atomic<int> inner{0};
    auto nested = [&](bool idleOnly) {
        Executor::Plan plan;
        plan.idleHelpersOnly = idleOnly;
        return Executor::Start(4, [&, plan](std::size_t) {
            return Executor::Run(
                16,
                [&](std::size_t) {
                    ++inner;
                    return kZkSuccess;
                },
                plan);
        });
    };
    for (bool const idleOnly : {false, true}) {
        inner = 0;
        Executor::Handle outer = nested(idleOnly);
        EXPECT_TRUE(WaitUntil([&] { return outer.Finished(); })) << idleOnly;
        EXPECT_EQ(outer.Result(), kZkSuccess);
        EXPECT_EQ(inner.load(), 4 * 16);
    }
}

TEST(Executor, TheFutureFinishesAfterTheLastJobWithTheFold) {
    PoolThreads const pool(4);
    std::atomic<bool> release{false};
    std::atomic<int> ended{0};
    std::vector<Executor::Job> jobs(6, [&] {
        Await(release);
        ++ended;
        return kZkSuccess;
    });
    jobs[2] = [&] {
        Await(release);
        ++ended;
        return kZkFailed;
    };
    Executor::Handle handle = Executor::Start(std::move(jobs));
    QFuture<ZkResult> future = handle.Future();
    EXPECT_FALSE(future.isFinished());
    EXPECT_FALSE(handle.WaitFor(std::chrono::milliseconds(1)));
    release = true;
    future.waitForFinished();
    EXPECT_EQ(ended.load(), 6);
    EXPECT_TRUE(handle.Finished());
    EXPECT_EQ(future.result(), kZkFailed);
    // Asked for once the run has ended, it is finished already.
    EXPECT_TRUE(handle.Future().isFinished());
    EXPECT_EQ(handle.Future().result(), kZkFailed);
    EXPECT_TRUE(Executor::Start({}).Future().isFinished());
}

// What a job captures lives while the job may use it, whoever lets go of the
// run, and is let go before anyone can see the run finished.
TEST(Executor, AJobsCapturedStateOutlivesTheRunsHandles) {
    PoolThreads const pool(2);
    struct Probe {
        std::atomic<int> value{0};
    };
    std::atomic<bool> release{false}, done{false};
    auto probe = std::make_shared<Probe>();
    std::weak_ptr<Probe> const watch = probe;
    std::vector<Executor::Job> jobs{[probe, &release, &done] {
        Await(release);
        probe->value = 7;
        done = probe->value == 7;
        return kZkSuccess;
    }};
    probe.reset();
    { Executor::Handle const dropped = Executor::Start(std::move(jobs)); }
    release = true;
    EXPECT_TRUE(WaitUntil([&] { return watch.expired(); }));
    EXPECT_TRUE(done.load());

    auto kept = std::make_shared<Probe>();
    std::weak_ptr<Probe> const keptWatch = kept;
    Executor::Handle handle = Executor::Start({[kept] { return kZkSuccess; }});
    kept.reset();
    handle.Wait();
    EXPECT_TRUE(keptWatch.expired());
}

// The waiting front calls back while jobs run; a throwing callback leaves
// once every job has ended, each having run, as a render's tasks must all see
// the abort the callback sets before the render's objects go.
TEST(Executor, TheWaitingFrontCallsBackAndUnwindsSafely) {
    PoolThreads const pool(1);
    std::atomic<bool> release{false};
    std::atomic<int> ran{0}, ended{0};
    auto jobs = [&] {
        return std::vector<Executor::Job>(3, [&] {
            ++ran;
            Await(release);
            ++ended;
            return kZkSuccess;
        });
    };
    int passes = 0;
    EXPECT_EQ(Executor::RunWaiting(jobs(), {}, std::chrono::milliseconds(1),
                                   [&] {
                                       if (++passes == 3) release = true;
                                   }),
              kZkSuccess);
    EXPECT_GE(passes, 3);
    EXPECT_EQ(ran.load(), 3);

    release = false;
    ran = ended = 0;
    try {
        Executor::RunWaiting(jobs(), {}, std::chrono::milliseconds(1), [&] {
            if (ran == 0) return;
            release = true;
            throw std::runtime_error("pass");
        });
        ADD_FAILURE() << "no exception";
    } catch (std::runtime_error const&) {
        EXPECT_EQ(ended.load(), 3);
    }
}

// A job aside waits for a run of the executor's pool on a thread of its own:
// with one thread in every pool, the run finds the executor's thread and Qt's
// global pool, where Qt's painter scales pictures and waits for it, keeps its
// thread for Qt.
TEST(Executor, AJobAsideHoldsNoThreadAnyWorkNeeds) {
    PoolThreads const pool(1);
    QThreadPool& global = *QThreadPool::globalInstance();
    int const globalThreads = global.maxThreadCount();
    global.setMaxThreadCount(1);
    std::atomic<bool> release{false}, qtRan{false};
    std::atomic<int> ran{0};
    Executor::Handle aside = Executor::StartAside([&] {
        std::vector<Executor::Job> jobs(3, [&] {
            ++ran;
            Await(release);
            return kZkSuccess;
        });
        return Executor::RunWaiting(std::move(jobs), {}, std::chrono::milliseconds(1), [] {});
    });
    EXPECT_TRUE(WaitUntil([&] { return ran == 1; }));
    global.start([&] { qtRan = true; });
    EXPECT_TRUE(WaitUntil([&] { return qtRan.load(); }));
    release = true;
    EXPECT_EQ(aside.Wait(), kZkSuccess);
    EXPECT_EQ(ran.load(), 3);
    global.waitForDone();
    global.setMaxThreadCount(globalThreads);
}

// A waiting run whose plan starts no pool task, or finds none idle, has its
// jobs run by the thread that waits, between its passes.
TEST(Executor, AWaitingRunNoPoolTaskTakesRunsOnTheWaitingThread) {
    PoolThreads const pool(2);
    std::atomic<bool> release{false};
    std::atomic<int> held{0};
    Executor::Handle busy = Executor::Start(std::vector<Executor::Job>(2, [&] {
        ++held;
        Await(release);
        return kZkSuccess;
    }));
    ASSERT_TRUE(WaitUntil([&] { return held == 2; }));
    for (bool const idleOnly : {false, true}) {
        Executor::Plan plan;
        plan.helpers = idleOnly ? -1 : 0;
        plan.idleHelpersOnly = idleOnly;
        std::thread::id const waiting = std::this_thread::get_id();
        std::atomic<int> here{0};
        int passes = 0;
        std::vector<Executor::Job> jobs(4, [&] {
            if (std::this_thread::get_id() == waiting) ++here;
            return kZkFailed;
        });
        EXPECT_EQ(Executor::RunWaiting(std::move(jobs), plan, std::chrono::milliseconds(1),
                                       [&] { ++passes; }),
                  kZkFailed);
        EXPECT_EQ(here.load(), 4) << idleOnly;
        EXPECT_GE(passes, 4) << idleOnly;
    }
    // The holding jobs read the flag until they end, before it goes.
    release = true;
    EXPECT_EQ(busy.Wait(), kZkSuccess);
}

// The application of a child process whose pool has four threads, each
// started with a stack of `stackBytes`.
std::unique_ptr<QCoreApplication> ChildsApplication(unsigned stackBytes) {
    // A wait that never ends fails the test rather than hold it.
    alarm(120);
    static int argc = 1;
    static char name[] = "executor";
    static char* argv[] = {name, nullptr};
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    Executor::Pool().setMaxThreadCount(4);
    Executor::Pool().setStackSize(stackBytes);
    return application;
}

// The application object's end and the child's, told.
[[noreturn]] void CloseChild(std::unique_ptr<QCoreApplication> application) {
    application.reset();
    std::fprintf(stderr, "closed\n");
    std::exit(0);
}

// In a process that can start no more threads, its address space used up
// (ulimit -v): the pool keeps the tasks it could start no thread for, which
// never begin. The thread that waits runs the jobs, and the program closes,
// rather than wait for them for ever.
[[noreturn]] void RunWhereNoThreadStarts() {
    // No stack this size fits in what the limit leaves.
    auto application = ChildsApplication(256 << 20);
    rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + (32 << 20),
                     .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
    std::atomic<int> ran{0};
    std::vector<Executor::Job> jobs(8, [&ran] {
        ++ran;
        return kZkSuccess;
    });
    if (Executor::RunWaiting(jobs, {}, std::chrono::milliseconds(10), [] {}) != kZkSuccess ||
        ran != 8) {
        std::exit(3);
    }
    if (Executor::Run(8, [&jobs](std::size_t) { return jobs[0](); }) != kZkSuccess || ran != 16) {
        std::exit(4);
    }
    CloseChild(std::move(application));
}

TEST(Executor, APoolThatCanStartNoThreadHoldsNoWaitForEver) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWhereNoThreadStarts(), testing::ExitedWithCode(0), "closed");
}

// A pool task Qt gives a thread it then cannot start (here, as no stack is
// that small) never begins: it is not counted as waiting for a thread, for
// which every bound's idle threads would leave the pool at once, for good.
[[noreturn]] void HandATaskToAThreadThatCannotStart() {
    auto application = ChildsApplication(1);
    std::atomic<int> ran{0};
    if (Executor::Run(1,
                      [&ran](std::size_t) {
                          ++ran;
                          return kZkSuccess;
                      }) != kZkSuccess ||
        ran != 1) {
        std::exit(3);
    }
    if (Executor::TasksWaitingForAPoolThread() != 0) std::exit(4);
    CloseChild(std::move(application));
}

TEST(Executor, ATaskWhoseThreadCouldNotStartWaitsForNone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HandATaskToAThreadThatCannotStart(), testing::ExitedWithCode(0), "closed");
}

}  // namespace
