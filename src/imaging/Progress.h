#pragma once

// Receives how far a piece of work has come, as a fraction of what it stands for.
class ProgressUpdateSink {
public:
    virtual ~ProgressUpdateSink() = default;
    virtual void Update(double fraction) = 0;
};

// Passes progress on to a slice [from, to] of its parent, so that a step of a
// larger task can report 0..1 of its own. Nothing is clamped: a fraction
// outside 0..1 lands outside the slice, and from > to reports backwards.
class ProgressRange : public ProgressUpdateSink {
public:
    // parent is not owned, must not be null and must outlive the range.
    ProgressRange(ProgressUpdateSink* parent, double from, double to)
        : parent(parent), from(from), to(to) {}

    void Update(double fraction) override { parent->Update(from + (to - from) * fraction); }

private:
    ProgressUpdateSink* parent;
    double from;
    double to;
};
