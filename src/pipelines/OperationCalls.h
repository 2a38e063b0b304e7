#pragma once

#include "imaging/Progress.h"

// How the film tasks apply an operation outside the shares of their progress.
namespace OperationCalls {

// Stands in for a task that was given no progress sink, and for the bands
// of a step, whose progress the task reports when the step ends.
class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

}  // namespace OperationCalls
