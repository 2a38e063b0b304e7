#pragma once

#include <atomic>

#include "imaging/AbortTester.h"

// The cancellation probe of one whole-image render. Each render has its own,
// so a render started from an event while another waits can neither clear
// nor set the waiting render's cancel.
class FinalRenderingAbort : public AbortTester {
public:
    bool Test() const override { return aborted.load(std::memory_order_acquire); }
    void TestThrow() const override;
    // Tasks that test from now on stop.
    void Abort() { aborted.store(true, std::memory_order_release); }

private:
    std::atomic<bool> aborted{false};
};
