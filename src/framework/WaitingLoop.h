#pragma once

#include <chrono>

#include "framework/FinalRenderingAbort.h"
#include "framework/FinalRenderingProgress.h"
#include "framework/ZkProcess.h"

namespace ZkProcess {

// The passes of the loop in which a render's calling thread waits for a
// stage's tasks: it keeps the user interface alive (unless the render mode
// forbids it), turns the caller's cancel into the render's abort and reports
// progress. Between passes the thread sleeps until the tasks end, at most kPause.
struct WaitingLoop {
    static constexpr std::chrono::milliseconds kPause{10};

    ProcessConfiguration const& configuration;
    FinalRenderingAbort& abort;
    FinalRenderingProgress& progress;

    // blockDone: how far the block has come, at the pace of the running
    // stage's slowest task.
    void Pass(double blockDone) const;
};

}  // namespace ZkProcess
