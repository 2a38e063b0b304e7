/*
 * Checks that a break request made with no debugger attached returns to its caller.
 */
#include <gtest/gtest.h>

#include "platform/Debugger.h"

namespace {

TEST(Debugger, BreakingWithoutADebuggerReturns) {
    if (platform::DebuggerAttached()) GTEST_SKIP() << "runs under a debugger";
    platform::BreakIntoDebugger();
    SUCCEED();
}

}  // namespace
