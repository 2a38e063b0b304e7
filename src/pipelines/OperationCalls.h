#pragma once

#include "effects/FilmOperation.h"
#include "imaging/Progress.h"

// How the film tasks apply an operation outside the shares of their progress.
namespace OperationCalls {

// Stands in for a task that was given no progress sink, and for the bands
// of a step, whose progress the task reports when the step ends.
class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

// One call of an operation with one progress range for all its parts.
inline OperationRun OneCall(AbortTester const& abort, ProgressUpdateSink& sink, int threads = 1,
                            IntRect const& block = IntRect()) {
    return {abort, [&sink](int) { return ProgressRange(&sink, 0.0, 1.0); }, threads, block};
}

}  // namespace OperationCalls
