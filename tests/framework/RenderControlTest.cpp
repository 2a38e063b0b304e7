/*
 * Drives whole renders of an inverting filter and checks how they end: finished, cancelled, failed
 * or out of memory, and which pixels were written by then. Tests steer a render through hooks in
 * the filter's probe, which run inside its tasks, and through a delegate that the engine asks
 * about cancelling while it waits. Flags shared between the two sides are atomic, and the hooks
 * capture locals by reference, so a render must not return while a task is still running. The last
 * tests start one render from an event delivered while another is waiting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>

#include "RenderSupport.h"
#include "framework/ProgressAbortDelegate.h"
#include "framework/support/TestHostAdapter.h"
#include "imaging/RenderException.h"
#include "support/PoolThreads.h"
#include "support/WaitUntil.h"

namespace framework_test {
namespace {

using namespace std::chrono_literals;

// A delegate that records progress and answers CheckAbort through a function.
class TestDelegate : public ProgressAbortDelegate {
public:
    // May stay empty, which means the render is never cancelled.
    std::function<bool()> checkAbort;
    // Not guarded by a lock, so tests read it only after Render has returned; tasks that need to
    // know of a report look at the atomic flag below.
    std::vector<double> progress;
    std::atomic<bool> reported{false};
    bool CheckAbort() override { return checkAbort && checkAbort(); }
    void UpdateProgress(double fraction) override {
        progress.push_back(fraction);
        reported = true;
    }
};

// Polls until the render is cancelled, then leaves by its exception; gives up
// after a while so that a lost cancel fails the test instead of hanging it.
void WaitForCancel(AbortTester const& tester) {
    // If the wait runs out without a cancel, TestThrow has nothing to throw, the task goes on
    // normally, and the test fails on the render's result.
    velmo::test::WaitUntil([&tester] { return tester.Test(); });
    tester.TestThrow();
}

// False means the time ran out before the flag was set.
bool WaitFor(std::atomic<bool> const& flag) {
    return velmo::test::WaitUntil([&flag] { return flag.load(); });
}

// Three blocks side by side, of 10 x 10 pixels each, left to right.
IntRect const kThreeBlocks(0, 0, 30, 10);
IntRect const kFirstBlock(0, 0, 10, 10);

struct WaitingMode {
    int renderMode;
    bool standalone;
};

// Used as the test's name suffix, which GoogleTest requires to be unique and free of punctuation;
// mode 4 with standalone set gives "mode4Standalone".
std::string Name(WaitingMode const& mode) {
    return "mode" + std::to_string(mode.renderMode) + (mode.standalone ? "Standalone" : "Hosted");
}
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes.
void PrintTo(WaitingMode const& mode, std::ostream* out) {
    *out << Name(mode);
}

class CancelInTheMiddleBlock : public testing::TestWithParam<WaitingMode> {};

// The tasks of block 1 raise middleStarted and then wait. The delegate answers yes only once that
// flag is up, so the cancel always lands after block 0 is complete and while block 1 is running.
TEST_P(CancelInTheMiddleBlock, KeepsEarlierBlocksAndEndsCancelled) {
    // Blocks are 10 pixels wide with two tasks each, so the 30 x 10 area gives three blocks and
    // six tasks.
    InMemoryRender<unsigned char> render(kThreeBlocks, std::make_shared<InvertFilter>(10, 2));
    std::atomic<bool> middleStarted{false};
    render.filter->probe.beforeTile = [&](int block, int, AbortTester const& tester) {
        if (block != 1) return;
        middleStarted = true;
        WaitForCancel(tester);
    };
    TestDelegate delegate;
    delegate.checkAbort = [&] { return middleStarted.load(); };
    render.configuration.delegate = &delegate;
    render.configuration.renderMode = GetParam().renderMode;
    render.configuration.standalone = GetParam().standalone;

    EXPECT_EQ(render.Render(), kZkAborted);
    ExpectPixels(render.result, ExpectedInversion(render.source), kFirstBlock);
    // One snapshot each for blocks 0 and 1; a third would mean that block 2 was begun after the
    // cancel.
    EXPECT_EQ(render.filter->probe.snapshots.size(), 2u) << "no block after the cancelled one";
}

INSTANTIATE_TEST_SUITE_P(Modes, CancelInTheMiddleBlock,
                         testing::Values(WaitingMode{0, true}, WaitingMode{0, false},
                                         WaitingMode{4, true}),
                         [](auto const& info) { return Name(info.param); });

// A cancel asked before a block starts stops the render there, even when no
// task of an earlier block ever made the thread wait.
TEST(RenderControl, CancelBeforeABlockStartsStopsTheRenderThere) {
    InMemoryRender<unsigned char> render(kThreeBlocks, std::make_shared<InvertFilter>(10, 2));
    TestDelegate delegate;
    delegate.checkAbort = [] { return true; };
    render.configuration.delegate = &delegate;
    EXPECT_EQ(render.Render(), kZkAborted);
    // Zero setup tasks shows that the delegate is asked before the first block does any work, not
    // only while waiting for tasks.
    EXPECT_EQ(render.filter->probe.setupTasks, 0);
    ExpectPixels(render.result, render.source, IntRect());
}

// Task outcomes of one stage and the stage's result.
struct Fold {
    // Indexed by task number: 0 succeeds, 1 leaves by the abort exception, -1 throws a
    // runtime_error and -108 throws bad_alloc.
    std::vector<int> outcomes;
    ZkResult expected;
};

// Joins the outcomes in task order, so {1, -1, -108, 0} becomes "CancelFailOomOk". A value other
// than 0, 1 and -1 reads as "Oom".
std::string Name(Fold const& fold) {
    std::string name;
    for (int outcome : fold.outcomes) {
        name += outcome == 0 ? "Ok" : outcome == 1 ? "Cancel" : outcome == -1 ? "Fail" : "Oom";
    }
    return name;
}
void PrintTo(Fold const& fold, std::ostream* out) {
    *out << Name(fold);
}

class ResultFolding : public testing::TestWithParam<Fold> {};

// Severity rises from success through aborted and failed to out of memory, and the position of a
// task does not matter: {1, -1, 0, 0} and {-1, 0, 0, 1} both end as failed. In {1, -1, -108, 0}
// the bad_alloc outranks the cancel and the failure before it.
TEST_P(ResultFolding, MostSevereTaskResultEndsTheRender) {
    Fold const& fold = GetParam();
    // A block size of 1000 keeps the 40 x 40 area in one block, so tasks 0 to 3 match the four
    // outcomes one to one.
    InMemoryRender<unsigned char> render(IntRect(0, 0, 40, 40),
                                         std::make_shared<InvertFilter>(1000, 4));
    render.filter->probe.beforeTile = [&](int, int task, AbortTester const&) {
        switch (fold.outcomes.at(static_cast<std::size_t>(task))) {
            case 1:
                throw RenderAbortException();
            case -1:
                throw std::runtime_error("task failed");
            case -108:
                throw std::bad_alloc();
        }
    };
    EXPECT_EQ(render.Render(), fold.expected);
    if (fold.expected != kZkSuccess) {
        ExpectPixels(render.result, render.source, IntRect());
        // Three is the size of a fresh parameter set, which holds just its locale maps.
        EXPECT_EQ(render.filter->parameters.map.size(), 3) << "a failed render hands nothing over";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResultFolding,
    testing::Values(Fold{{0, 0, 0, 0}, kZkSuccess}, Fold{{0, 1, 0, 0}, kZkAborted},
                    Fold{{1, -1, 0, 0}, kZkFailed}, Fold{{-1, 0, 0, 1}, kZkFailed},
                    Fold{{1, -1, -108, 0}, kZkOutOfMemory}, Fold{{-108, 1, -1, 0}, kZkOutOfMemory},
                    Fold{{0, 0, 0, -108}, kZkOutOfMemory}),
    [](auto const& info) { return Name(info.param); });

TEST(RenderControl, ExceptionsBeforeTheFirstBlockBecomeResults) {
    struct Case {
        std::function<void()> thrower;
        ZkResult expected;
    };
    // The thrown 42 is not derived from std::exception, so the engine needs a catch-all handler as
    // well to turn it into a failure.
    Case const cases[] = {{[] { throw std::bad_alloc(); }, kZkOutOfMemory},
                          {[] { throw std::runtime_error("sizing failed"); }, kZkFailed},
                          {[] { throw 42; }, kZkFailed}};
    for (Case const& c : cases) {
        InMemoryRender<unsigned char> render(IntRect(0, 0, 8, 8), std::make_shared<InvertFilter>());
        render.filter->probe.beforeRender = c.thrower;
        EXPECT_EQ(render.Render(), c.expected);
        EXPECT_EQ(render.filter->probe.setupTasks, 0);
    }
}

TEST(RenderControl, ProgressNeverDecreasesAndStaysInRange) {
    InMemoryRender<unsigned short> render(IntRect(0, 0, 40, 20),
                                          std::make_shared<InvertFilter>(20, 3));
    TestDelegate delegate;
    // Every row waits until the engine has reported once: tasks that all end
    // before its first pass would leave nothing to check.
    render.filter->probe.afterRow = [&delegate] {
        // The deadline keeps a render that never reports from hanging; the rows then finish and
        // the checks below decide.
        auto const until = std::chrono::steady_clock::now() + 120s;
        while (!delegate.reported && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(200us);
        }
    };
    render.configuration.delegate = &delegate;
    ASSERT_EQ(render.Render(), kZkSuccess);
    // Has to come before front and back, which are undefined on an empty vector.
    ASSERT_FALSE(delegate.progress.empty());
    // Equal neighbours are allowed. Since the values are sorted, checking the first against 0 and
    // the last against 1 covers those in between.
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end()));
    EXPECT_GE(delegate.progress.front(), 0.0);
    EXPECT_LE(delegate.progress.back(), 1.0);
}

// Which inputs the engine refuses, and how far it gets before it does.
struct Refusal {
    char const* what;
    // Breaks one thing in a configuration that would otherwise render, so the refusal can be
    // traced to that change.
    std::function<void(ZkProcess::ProcessConfiguration&)> spoil;
    // With mainTasks this marks how far the render got: 0 and 0 means refused before a pipeline
    // was requested, 1 and 0 refused after that but before any main task, 1 and 2 that one block's
    // two tasks ran.
    int pipelineRequests;
    int mainTasks;
};

TEST(RenderControl, RefusedInputs) {
    // Static so that the lambdas in the table can use the images without capturing them.
    static Image<float> const floats(imaging_test::Rgb(), IntRect(0, 0, 30, 20));
    static Image<unsigned char> const rgba(imaging_test::Rgba(), IntRect(0, 0, 30, 20));
    static Image<unsigned char> const mask(PixelOrganization::SingleChannel(),
                                           IntRect(0, 0, 30, 20));
    Refusal const refusals[] = {
        {"4 bytes per channel",
         [](auto& c) { c.input = std::make_shared<ZkImageBuffer>(floats.buffer); }, 0, 0},
        {"no input", [](auto& c) { c.input.reset(); }, 0, 0},
        {"no filter", [](auto& c) { c.filter.reset(); }, 0, 0},
        {"input of another layout",
         [](auto& c) { c.input = std::make_shared<ZkImageBuffer>(rgba.buffer); }, 0, 0},
        {"output of another layout",
         [](auto& c) { c.output = std::make_shared<ZkImageBuffer>(rgba.buffer); }, 0, 0},
        {"zero scale", [](auto& c) { c.scale = 0.0; }, 0, 0},
        {"scale not a number", [](auto& c) { c.scale = std::numeric_limits<double>::quiet_NaN(); },
         0, 0},
        {"mask without its unscaled mask",
         [](auto& c) { c.mask = std::make_shared<ZkImageBuffer>(mask.buffer); }, 1, 0},
        {"no output: the first block renders", [](auto& c) { c.output.reset(); }, 1, 2},
    };
    for (Refusal const& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        InMemoryRender<unsigned char> render(IntRect(0, 0, 30, 20),
                                             std::make_shared<InvertFilter>(10, 2));
        // Held separately so that the probe can still be read after the row that resets the
        // configuration's filter.
        auto const filter = render.filter;
        refusal.spoil(render.configuration);
        EXPECT_EQ(render.Render(), kZkFailed);
        EXPECT_EQ(filter->probe.pipelineRequests, refusal.pipelineRequests);
        EXPECT_EQ(filter->probe.mainTasks, refusal.mainTasks);
        ExpectPixels(render.result, render.source, IntRect());
    }
}

TEST(RenderControl, HostCodesEndTheRender) {
    struct Case {
        char const* what;
        ZkResult maskResult, writeResult, outputResult;
        // Counts write calls, including one the host answers with an error, which is why the row
        // without a result buffer expects 1.
        std::size_t blocksWritten;
        int mainTasks;
    };
    // The rows follow the order of the host calls. A failed mask read or output ends the render
    // with no main task run; a failed first write comes after the two tasks of block 0; full
    // success takes three blocks and 3 x 2 = 6 tasks.
    Case const cases[] = {{"mask read fails", kZkFailed, kZkSuccess, kZkSuccess, 0, 0},
                          {"no result buffer", kZkSuccess, kZkOutOfMemory, kZkSuccess, 1, 2},
                          // Before any block is rendered.
                          {"no room for the result", kZkSuccess, kZkSuccess, kZkOutOfMemory, 0, 0},
                          {"all answers succeed", kZkSuccess, kZkSuccess, kZkSuccess, 3, 6}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TestHostAdapter host(imaging_test::Rgb(), kThreeBlocks, 1);
        host.hasMask = true;
        host.maskResult = c.maskResult;
        host.writeResult = c.writeResult;
        host.outputResult = c.outputResult;
        auto const filter = std::make_shared<InvertFilter>(10, 2);
        ZkProcess::ProcessConfiguration configuration{.host = &host,
                                                      .filter = filter,
                                                      .organization = imaging_test::Rgb(),
                                                      .layerRect = kThreeBlocks,
                                                      .selectionRect = IntRect(0, 0, 30, 8),
                                                      .documentRect = kThreeBlocks};
        // Picks the first failure in the order the engine calls the host: mask, output, then block
        // writes.
        ZkResult const expected = c.maskResult != kZkSuccess     ? c.maskResult
                                  : c.outputResult != kZkSuccess ? c.outputResult
                                                                 : c.writeResult;
        EXPECT_EQ(ZkProcess::ProcessImage(configuration), expected);
        // One read covers the whole selection, 8 rows high, rather than one read per block or the
        // layer's full 10 rows.
        EXPECT_EQ(host.maskReads, std::vector<IntRect>{IntRect(0, 0, 30, 8)});
        EXPECT_EQ(host.writtenBlocks.size(), c.blocksWritten);
        // The output is requested only after the mask was read, and the request counts even when
        // the host refuses it.
        EXPECT_EQ(host.outputsMade, c.maskResult == kZkSuccess ? 1 : 0);
        EXPECT_EQ(filter->probe.mainTasks, c.mainTasks);
        for (RecordSnapshot const& seen : filter->probe.snapshots) {
            EXPECT_TRUE(seen.hasMask && seen.hasUnscaledMask);
        }
    }
}

TEST(RenderControl, ThrowingDelegateStopsTheTasksBeforeTheRenderEnds) {
    InMemoryRender<unsigned char> render(kThreeBlocks, std::make_shared<InvertFilter>(10, 2));
    std::atomic<bool> started{false};
    std::atomic<int> cancelled{0};
    render.filter->probe.beforeTile = [&](int, int, AbortTester const& tester) {
        started = true;
        // Counts the cancel and throws it on, so the engine still sees the task end by
        // cancellation.
        try {
            WaitForCancel(tester);
        } catch (RenderAbortException const&) {
            ++cancelled;
            throw;
        }
    };
    TestDelegate delegate;
    // Throws only once a task has started, so the exception strikes while tasks are in flight and
    // the engine has to stop them before it can leave.
    delegate.checkAbort = [&]() -> bool {
        if (started) throw std::runtime_error("delegate failed");
        return false;
    };
    render.configuration.delegate = &delegate;

    // The delegate's exception decides the result; the aborts it causes in the tasks must not turn
    // it into a cancelled render.
    EXPECT_EQ(render.Render(), kZkFailed);
    EXPECT_EQ(cancelled, 2) << "both tasks of the block were stopped and waited for";
    ExpectPixels(render.result, render.source, IntRect());
}

// Starts a render from an event that the waiting loop of another render
// delivers, as a timer or a click of the user interface would.
void PostRender(InMemoryRender<unsigned char>& render, ZkResult& result, std::atomic<bool>& done) {
    // The queued connection only posts the call; it runs when the application's thread next
    // processes events. The lambda holds references, so render, result and done must outlive its
    // delivery.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            // The result is stored before the flag is raised, so whoever sees done set can read
            // it.
            result = render.Render();
            done = true;
        },
        Qt::QueuedConnection);
}

TEST(RenderReentry, NestedRenderNeitherLosesNorTakesTheOuterCancel) {
    // The outer render's tasks hold their pool threads until the nested render
    // is done, so the nested one needs threads of its own however few cores
    // the machine has.
    velmo::test::PoolThreads const pool(8);
    InMemoryRender<unsigned char> outer(kThreeBlocks, std::make_shared<InvertFilter>(10, 2));
    InMemoryRender<unsigned char> nested(IntRect(0, 0, 25, 15),
                                         std::make_shared<InvertFilter>(8, 3));
    std::atomic<bool> middleStarted{false}, nestedDone{false};
    // Starts as a failure so that a nested render that never ran can't pass for a successful one.
    ZkResult nestedResult = kZkFailed;
    // The outer render's cancel must still hold once the nested render is over.
    outer.filter->probe.beforeTile = [&](int block, int, AbortTester const& tester) {
        if (block != 1) return;
        middleStarted = true;
        // The cancel has been given by now, but these tasks look for it only after the nested
        // render has ended. If that render had cleared the outer cancel, WaitForCancel would find
        // nothing.
        WaitFor(nestedDone);
        WaitForCancel(tester);
    };
    // The user cancels once; the nested render starts right after.
    TestDelegate delegate;
    bool cancelled = false;
    // Answers yes exactly once, so the outer render has to remember the cancel. A delegate that
    // kept saying yes would hide a lost one, because the next question would simply cancel again.
    delegate.checkAbort = [&] {
        if (cancelled || !middleStarted) return false;
        cancelled = true;
        PostRender(nested, nestedResult, nestedDone);
        return true;
    };
    outer.configuration.delegate = &delegate;
    outer.configuration.standalone = true;

    EXPECT_EQ(outer.Render(), kZkAborted);
    ASSERT_TRUE(nestedDone) << "the nested render never ran inside the waiting loop";
    EXPECT_EQ(nestedResult, kZkSuccess);
    ExpectPixels(nested.result, ExpectedInversion(nested.source), nested.source.Bounds());
    ExpectPixels(outer.result, ExpectedInversion(outer.source), kFirstBlock);
}

// A pipeline keeps nothing of a render: one started from an event while
// another waits on the same pipeline renders all its pixels.
TEST(RenderReentry, NestedRenderOnTheSamePipelineRendersToo) {
    // The outer render's first tasks hold their pool threads until the
    // nested render is done.
    velmo::test::PoolThreads const pool(8);
    // Both renders get this one filter, and with it the same pipeline and probe.
    auto const filter = std::make_shared<InvertFilter>(10, 2);
    InMemoryRender<unsigned char> outer(kThreeBlocks, filter);
    InMemoryRender<unsigned char> nested(IntRect(0, 0, 12, 12), filter);
    std::atomic<bool> nestedStarted{false}, nestedDone{false};
    ZkResult nestedResult = kZkFailed;
    // Posted before the outer render starts, so the call is delivered by the outer render's
    // waiting loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
            nestedStarted = true;
            nestedResult = nested.Render();
            nestedDone = true;
        },
        Qt::QueuedConnection);
    // Only the outer render's first block waits: the nested one's tasks run
    // through the same probe.
    filter->probe.beforeTile = [&](int block, int, AbortTester const&) {
        // The nested render has a block 0 too. Its tasks get past because nestedStarted is raised
        // before nested.Render is called; without that check they would wait for the end of their
        // own render.
        if (block == 0 && !nestedStarted) {
            EXPECT_TRUE(WaitFor(nestedDone));
        }
    };
    outer.configuration.standalone = false;

    EXPECT_EQ(outer.Render(), kZkSuccess);
    EXPECT_TRUE(nestedDone);
    EXPECT_EQ(nestedResult, kZkSuccess);
    ExpectPixels(nested.result, ExpectedInversion(nested.source), nested.source.Bounds());
    // The outer render must finish all three blocks, so the nested one may not leave the shared
    // pipeline changed for it.
    ExpectPixels(outer.result, ExpectedInversion(outer.source), kThreeBlocks);
}

TEST(RenderReentry, ThumbnailModeRunsNoEventsWhileWaiting) {
    InMemoryRender<unsigned char> outer(IntRect(0, 0, 20, 10),
                                        std::make_shared<InvertFilter>(10, 2));
    InMemoryRender<unsigned char> posted(IntRect(0, 0, 5, 5), std::make_shared<InvertFilter>());
    std::atomic<bool> postedDone{false};
    ZkResult postedResult = kZkFailed;
    PostRender(posted, postedResult, postedDone);
    // Slows the rows down so that the waiting loop has time for passes in which it could wrongly
    // deliver the posted event.
    outer.filter->probe.afterRow = [] { std::this_thread::sleep_for(1ms); };
    TestDelegate delegate;
    int asked = 0;
    // The comma operator counts the question and then answers no.
    delegate.checkAbort = [&] { return ++asked, false; };
    outer.configuration.delegate = &delegate;
    outer.configuration.renderMode = 4;
    outer.configuration.standalone = true;

    EXPECT_EQ(outer.Render(), kZkSuccess);
    // The event was already queued before the render began, so a wait that processed events would
    // have run it by now.
    EXPECT_FALSE(postedDone);
    EXPECT_GT(asked, 0) << "the delegate is still asked in every pass";
    // Delivers the postponed render while the locals it refers to still exist, and shows that the
    // event was held back rather than lost.
    QCoreApplication::processEvents();
    EXPECT_TRUE(postedDone);
}

}  // namespace
}  // namespace framework_test
