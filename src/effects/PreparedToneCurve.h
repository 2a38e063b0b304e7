#pragma once

#include <initializer_list>
#include <vector>

#include "effects/BiasCurve.h"
#include "effects/ToneCurve.h"
#include "effects/ToneSteps.h"

// A tone curve laid out for a render: per channel the spline's segments as
// flat coefficients, its end values and the adjustments that are on. It gives
// what ToneCurve::Sample gives, to the bit, four values at a time, and is only
// read, so threads share it.
class PreparedToneCurve {
public:
    explicit PreparedToneCurve(ToneCurve curve);

    // The curves of the channels, one after the other, on count samples that
    // lie step floats apart from first on.
    void Apply(std::initializer_list<ToneCurve::enChannel> channels, float* first, int step,
               int count) const;

private:
    using Floats4 = tone_steps::Floats4;
    enum class Spline {
        kNoPoints,    // the identity, clamped to 0..1
        kUnitInside,  // one segment that is the identity between the ends 0 and 1
        kSegments,
    };
    enum class Contrast { kOff, kRaise, kLower, kClampOnly };
    // One segment's start and coefficients, each in all four lanes.
    struct Segment {
        Floats4 start, c0, c1, c2, c3;
    };
    struct Channel {
        Spline spline = Spline::kNoPoints;
        float firstX = 0.0f, firstY = 0.0f, lastX = 0.0f, lastY = 0.0f;
        // Never empty: a curve of one point keeps a segment of zeros.
        std::vector<Segment> segments;
        Contrast contrast = Contrast::kOff;
        float contrastAmount = 0.0f;
        bool shadows = false, midtones = false, highlights = false;
        BiasCurve shadowCurve, midtoneCurve, highlightCurve;
    };
    static Channel PrepareChannel(ToneCurve& curve, ToneCurve::enChannel channel);
    // On fours of values aligned to 16 bytes. Each step runs over all the
    // values before the next, so that the processor overlaps the values'
    // long chains of operations.
    static void ApplySpline(Channel const& channel, float* values, int fours);
    static void ApplyAdjustments(Channel const& channel, float* values, int fours);

    Channel channels_[ToneCurve::kChannels];
};
