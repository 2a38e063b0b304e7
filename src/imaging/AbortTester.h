#pragma once

// Cancellation probe, polled once per row or column by long pixel work from
// every worker thread at once; implementations only read a flag.
class AbortTester {
public:
    virtual ~AbortTester() = default;
    // True when the current work must stop.
    virtual bool Test() const = 0;
    // Throws RenderAbortException when Test() is true.
    virtual void TestThrow() const = 0;
};
