/*
 * Checks how progress adds up over blocks and stages, how a cancel shows itself to the code that
 * tests for it, and how ProcessTask turns the end of a task into a ZkResult. The progress ranges
 * report into one shared FinalRenderingProgress, so each expected value in that test depends on
 * the calls before it. No filter or image is involved.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "framework/FinalRenderingAbort.h"
#include "framework/FinalRenderingProgress.h"
#include "framework/ProcessTask.h"
#include "imaging/Progress.h"
#include "imaging/RenderException.h"

namespace {

TEST(FinalRenderingProgress, WeighsBlocksByArea) {
    FinalRenderingProgress const progress({IntRect(0, 0, 30, 10), IntRect(30, 0, 40, 10)});
    EXPECT_EQ(progress.blockCount, 2);
    ASSERT_EQ(progress.blockWeights.size(), 2u);
    // IntRect takes left, top, right and bottom, so the second block is 10 wide: the areas are 300
    // and 100 of 400 pixels.
    EXPECT_DOUBLE_EQ(progress.blockWeights[0], 0.75);
    EXPECT_DOUBLE_EQ(progress.blockWeights[1], 0.25);
}

// Two equal blocks, a setup stage of weight 0 and a main stage of weight 1.
TEST(FinalRenderingProgress, CountsThousandthsThatNeverGoBack) {
    FinalRenderingProgress progress({IntRect(0, 0, 10, 10), IntRect(10, 0, 20, 10)});
    ProgressRange setup(&progress, 0.0, 0.0);
    ProgressRange main(&progress, 0.0, 1.0);
    setup.Update(0.3);
    EXPECT_EQ(progress.value, 0);
    // Half of the main stage in a block of weight 0.5 gives 0.5 * 0.5 = 0.25, or 250 thousandths.
    main.Update(0.5);
    EXPECT_EQ(progress.value, 250);
    main.Update(0.2);
    EXPECT_EQ(progress.value, 250) << "a slower report does not lower the value";
    progress.CompleteBlock();
    // The finished block now counts in full, so a stage at 0 shows 500, and half of the second
    // block adds 250.
    setup.Update(0.0);
    EXPECT_EQ(progress.value, 500);
    main.Update(0.5);
    EXPECT_EQ(progress.value, 750);
    main.Update(1.0);
    EXPECT_EQ(progress.value, 1000);
}

TEST(FinalRenderingAbort, EachRenderHasItsOwnCancel) {
    FinalRenderingAbort first, second;
    EXPECT_FALSE(first.Test());
    EXPECT_NO_THROW(first.TestThrow());
    first.Abort();
    EXPECT_TRUE(first.Test());
    EXPECT_THROW(first.TestThrow(), RenderAbortException);
    EXPECT_FALSE(second.Test());
}

// A task whose Process throws what it is given.
class ThrowingTask : public RenderStageTask<unsigned char> {
public:
    explicit ThrowingTask(std::function<void()> thrower)
        : RenderStageTask(nullptr, nullptr), thrower(std::move(thrower)) {}
    void Process() override { thrower(); }

private:
    std::function<void()> thrower;
};

TEST(ProcessTask, TurnsTheWayATaskEndsIntoAResult) {
    struct Case {
        std::function<void()> thrower;
        ZkResult expected;
    };
    // The empty function is a task that ends normally.
    Case const cases[] = {{[] {}, kZkSuccess},
                          {[] { throw RenderAbortException(); }, kZkAborted},
                          {[] { throw std::bad_alloc(); }, kZkOutOfMemory},
                          {[] { throw RenderException(); }, kZkFailed},
                          {[] { throw std::logic_error("x"); }, kZkFailed}};
    for (Case const& c : cases) {
        auto const task = std::make_shared<ThrowingTask>(c.thrower);
        EXPECT_EQ(ProcessTask<unsigned char>()(task), c.expected);
    }
}

}  // namespace
