#pragma once

#include <atomic>

#include "imaging/Progress.h"

// The progress of one render task: written by the task's pool thread, read by
// the waiting render engine.
class RenderStageTaskProgress : public ProgressUpdateSink {
public:
    void Update(double value) override { fraction.store(value, std::memory_order_relaxed); }
    double Fraction() const { return fraction.load(std::memory_order_relaxed); }

private:
    std::atomic<double> fraction{0.0};
};
