#pragma once

#include <chrono>

#include "framework/FinalRenderingAbort.h"
#include "framework/FinalRenderingProgress.h"
#include "framework/ZkProcess.h"
#include "imaging/Progress.h"

namespace ZkProcess {

// The passes of the loop in which a render's calling thread waits for a
// stage's tasks: it keeps the user interface alive (unless the render mode
// forbids it), turns the caller's cancel into the render's abort and reports
// progress. Between passes the thread sleeps until the tasks end, at most kPause.
struct WaitingLoop {
    static constexpr std::chrono::milliseconds kPause{10};

    ProcessConfiguration const& configuration;
    FinalRenderingAbort& abort;
    // The stage's slice of the render's progress.
    ProgressUpdateSink& stageRange;
    FinalRenderingProgress const& progress;

    // slowestTask: the least fraction any task of the stage has reported.
    void Pass(double slowestTask) const;
};

}  // namespace ZkProcess
