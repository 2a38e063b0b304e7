#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>

// When the preview is told to render, to finish and to abandon a render, and
// when idle work may run, after changes of parameters or of view geometry.
// Driven by the dialog's 10 ms timer; the clock is injectable so that the
// timing can be checked to the millisecond.
class RedrawTiming {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    struct TickResult {
        bool step1 = false;
        bool step2 = false;
        bool idleWork = false;
    };

    // Without a clock, the system's steady clock.
    explicit RedrawTiming(Clock clock = {});

    // The view's geometry or the photo changed; true when the running render
    // is to be abandoned, that is when the previous change lies more than
    // 10 ms back. Re-arms both steps.
    bool GeometryChanged();
    // Parameters, the setting or the split mode changed; re-arms both steps.
    void ParametersChanged();
    // A tick of the redraw timer: step 1 once the changes have paused for
    // more than 9 ms, step 2 once they have paused for more than 499 ms,
    // each once per change; idle work on every tick once the preview is done.
    TickResult Tick();
    // The preview finished its full-resolution render.
    void PreviewDone() { previewDone = true; }

    bool Step1Done() const { return step1Done; }
    bool Step2Done() const { return step2Done; }
    bool IsPreviewDone() const { return previewDone; }

private:
    // Milliseconds since the last change; none before the first change.
    std::optional<qint64> SinceLastChange() const;
    void Rearm();

    Clock clock;
    std::optional<qint64> lastChange;
    // Both steps count as done until the first change, so nothing fires.
    bool step1Done = true;
    bool step2Done = true;
    bool previewDone = false;
};
