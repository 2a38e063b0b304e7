/*
 * Turns the time since the last change into render steps that fire once each. A change re-arms the
 * steps and restarts the wait, and Tick compares the elapsed time with each step's threshold.
 */
#include "dialog/RedrawTiming.h"

#include <chrono>

namespace {

qint64 SteadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RedrawTiming::RedrawTiming(Clock clock)
    : clock(clock ? std::move(clock) : Clock(SteadyMilliseconds)) {}

std::optional<qint64> RedrawTiming::SinceLastChange() const {
    if (!lastChange) return std::nullopt;
    return clock() - *lastChange;
}

void RedrawTiming::Rearm() {
    step1Done = false;
    step2Done = false;
    previewDone = false;
    lastChange = clock();
}

bool RedrawTiming::GeometryChanged() {
    // Read before Rearm overwrites the time. The first change has no predecessor and abandons
    // nothing; a gap of 10 ms gives false, 11 ms true.
    std::optional<qint64> const since = SinceLastChange();
    bool const abandon = since && *since > 10;
    Rearm();
    return abandon;
}

void RedrawTiming::ParametersChanged() {
    Rearm();
}

RedrawTiming::TickResult RedrawTiming::Tick() {
    TickResult result;
    std::optional<qint64> const since = SinceLastChange();
    if (!step1Done && since && *since > 9) {
        step1Done = true;
        result.step1 = true;
    }
    // After a late tick, both steps can fire together.
    if (!step2Done && since && *since > 499) {
        step2Done = true;
        result.step2 = true;
    }
    result.idleWork = previewDone;
    return result;
}
