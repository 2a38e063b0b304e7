#pragma once

#include "framework/FinalRenderingAbort.h"
#include "framework/ZkProcess.h"
#include "imaging/AbortTester.h"
#include "imaging/RenderException.h"

namespace ZkProcess {

// The caller's cancel, for the waits of a render's own thread before its
// tasks run (no waiting loop asks it then): heard, it becomes the render's
// abort. It asks the caller's delegate, so only that thread may test it.
class CallerCancel : public AbortTester {
public:
    CallerCancel(ProcessConfiguration const& configuration, FinalRenderingAbort& abort)
        : configuration(configuration), abort(abort) {}

    bool Test() const override {
        if (configuration.CheckAbort()) abort.Abort();
        return abort.Test();
    }
    void TestThrow() const override {
        if (Test()) throw RenderAbortException();
    }

private:
    ProcessConfiguration const& configuration;
    FinalRenderingAbort& abort;
};

}  // namespace ZkProcess
