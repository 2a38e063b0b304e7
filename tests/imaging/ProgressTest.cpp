/*
 * Checks how progress fractions pass through ranges to a sink, and how failures cross a task
 * boundary. RunAsTask turns what a callable throws into a ZkResult, ThrowIfFailed turns a result
 * back into an exception, and MostSevere folds two results into one.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/ImageTestSupport.h"
#include "imaging/Progress.h"
#include "imaging/TaskResult.h"

namespace {

using imaging_test::RecordingSink;

TEST(ProgressRangeTest, MapsIntoItsSlice) {
    RecordingSink sink;
    ProgressRange range(&sink, 0.2, 0.6);
    // Update(f) reports 0.2 + f × (0.6 − 0.2), so 0.5 becomes 0.4.
    for (double f : {0.0, 0.5, 1.0, 1.5}) range.Update(f);
    ASSERT_EQ(sink.reports.size(), 4u);
    EXPECT_DOUBLE_EQ(sink.reports[0], 0.2);
    EXPECT_DOUBLE_EQ(sink.reports[1], 0.4);
    EXPECT_DOUBLE_EQ(sink.reports[2], 0.6);
    EXPECT_DOUBLE_EQ(sink.reports[3], 0.8);  // not clamped
}

TEST(ProgressRangeTest, NestsAndRunsBackwards) {
    RecordingSink sink;
    ProgressRange outer(&sink, 0.5, 1);
    ProgressRange inner(&outer, 0, 0.5);
    // The inner range hands 0.5 to the outer one, which reports 0.5 + 0.5 × 0.5 = 0.75.
    inner.Update(1);
    inner.Update(0.5);
    ProgressRange backwards(&sink, 0.9, 0.1);
    // An end below the start makes the reports fall: 0.9 − 0.25 × 0.8 = 0.7.
    backwards.Update(0.25);
    backwards.Update(0.75);
    ASSERT_EQ(sink.reports.size(), 4u);
    EXPECT_DOUBLE_EQ(sink.reports[0], 0.75);
    EXPECT_DOUBLE_EQ(sink.reports[1], 0.625);
    EXPECT_DOUBLE_EQ(sink.reports[2], 0.7);
    EXPECT_DOUBLE_EQ(sink.reports[3], 0.3);
}

TEST(TaskBoundary, ExceptionsBecomeResultsAndBack) {
    EXPECT_EQ(RunAsTask([] {}), kZkSuccess);
    EXPECT_EQ(RunAsTask([] { throw RenderAbortException(); }), kZkAborted);
    EXPECT_EQ(RunAsTask([] { throw std::bad_alloc(); }), kZkOutOfMemory);
    // Whatever is neither an abort nor bad_alloc, even a thrown int, ends as kZkFailed, and its
    // own type is lost on the way back.
    EXPECT_EQ(RunAsTask([] { throw RenderException(); }), kZkFailed);
    EXPECT_EQ(RunAsTask([] { throw std::runtime_error("x"); }), kZkFailed);
    EXPECT_EQ(RunAsTask([] { throw 3; }), kZkFailed);

    EXPECT_NO_THROW(ThrowIfFailed(kZkSuccess));
    EXPECT_THROW(ThrowIfFailed(kZkAborted), RenderAbortException);
    EXPECT_THROW(ThrowIfFailed(kZkOutOfMemory), std::bad_alloc);
    // Handlers are tried in order, so the abort type has to come first in case it derives from
    // RenderException.
    try {
        ThrowIfFailed(kZkFailed);
        ADD_FAILURE() << "no exception";
    } catch (RenderAbortException const&) {
        ADD_FAILURE() << "a failure is not a cancel";
    } catch (RenderException const&) {
    }
}

TEST(TaskBoundary, FoldingKeepsTheMostSevere) {
    struct Case {
        ZkResult a, b, expected;
    };
    for (Case const& c :
         {Case{kZkSuccess, kZkSuccess, kZkSuccess}, Case{kZkSuccess, kZkAborted, kZkAborted},
          Case{kZkFailed, kZkAborted, kZkFailed}, Case{kZkAborted, kZkOutOfMemory, kZkOutOfMemory},
          Case{kZkOutOfMemory, kZkFailed, kZkOutOfMemory}}) {
        // Severity rises from success through aborted and failed to out of memory; folding both
        // ways round shows that argument order does not matter.
        EXPECT_EQ(MostSevere(c.a, c.b), c.expected);
        EXPECT_EQ(MostSevere(c.b, c.a), c.expected);
    }
}

}  // namespace
