#pragma once

#include <atomic>

#include "imaging/AbortTester.h"
#include "imaging/RenderException.h"

// The cancel of one preview tile: set by the GUI thread, polled once per row
// by the tile's render tasks on the pool threads.
class PreviewRenderAbortTester : public AbortTester {
public:
    bool Test() const override { return flag.load(std::memory_order_relaxed) != 0; }
    void TestThrow() const override {
        if (Test()) throw RenderAbortException();
    }
    void Set(int value) { flag.store(value, std::memory_order_relaxed); }

private:
    std::atomic<int> flag{0};
};
