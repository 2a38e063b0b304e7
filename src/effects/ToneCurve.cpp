/*
 * Holds each channel's control points, selection and four adjustments, and samples the curve they
 * make. An edit of the points clears one flag shared by the channels; the next sample or request
 * for segments then rebuilds the splines of all four. A sample passes through the spline first and
 * then through contrast, shadows, midtones and highlights, in that order. The bias curves behind
 * the last three are derived in the setters, so an adjustment must be changed through its setter.
 */
#include "effects/ToneCurve.h"

#include <algorithm>
#include <cmath>

#include "effects/ToneSteps.h"

namespace {

using tone_steps::ClampUnit;

// Gains of the adjustments: how far the bias point moves per unit of adjustment.
constexpr float kMidtoneGain = 0.3f;
// A positive shadow adjustment has the smaller gain, a negative one the larger; for highlights it
// is the other way round.
float ShadowGain(float a) {
    return a > 0.0f ? 0.14f : 0.3f;
}
float HighlightGain(float a) {
    return a > 0.0f ? 0.3f : 0.14f;
}

}  // namespace

ToneCurve::ToneCurve() {
    std::fill(std::begin(selection_), std::end(selection_), -1.0f);
    std::fill(std::begin(midtones_), std::end(midtones_), 0.0f);
    std::fill(std::begin(contrast_), std::end(contrast_), 0.0f);
    std::fill(std::begin(shadows_), std::end(shadows_), 0.0f);
    std::fill(std::begin(highlights_), std::end(highlights_), 0.0f);
}

// Leaves the end points (0, 0) and (1, 1) in place, where the constructor leaves a channel without
// points.
void ToneCurve::Reset(enChannel channel) {
    ForChannels(channel, [this](enChannel c) {
        points_[c] = {{0.0f, {0.0f}}, {1.0f, {1.0f}}};
        selection_[c] = -1.0f;
        SetMidtones(c, 0.0f);
        SetContrast(c, 0.0f);
        SetShadows(c, 0.0f);
        SetHighlights(c, 0.0f);
    });
    splinesCurrent_ = false;
}

void ToneCurve::AddControlPoint(enChannel channel, float x, ToneCurveControlPoint const& point) {
    if (!std::isfinite(x)) return;
    // A point already at x gets the new output, so no two points share an input and no segment has
    // zero length.
    points_[channel][x] = point;
    splinesCurrent_ = false;
}

float ToneCurve::RemoveControlPoint(enChannel channel, float x, bool keepTwo) {
    // NaN compares false both ways, so the map would take it for its first point.
    if (std::isnan(x)) return 0.0f;
    ControlPoints& points = points_[channel];
    auto const found = points.find(x);
    if (found == points.end()) return 0.0f;
    float const output = found->second.y;
    // With keepTwo a channel of two points keeps both, enough for one segment. The output comes
    // back as if the point had gone, so the result does not tell whether it did.
    if (keepTwo && points.size() < 3) return output;
    points.erase(found);
    // The selection is an input value, not a reference, so it has to be cleared along with its
    // point.
    if (selection_[channel] == x) selection_[channel] = -1.0f;
    splinesCurrent_ = false;
    return output;
}

int ToneCurve::SelectControlPoint(enChannel channel, float x) {
    // An x of -1 clears the selection; any other x must be the exact input of a point, or the old
    // selection stays and -1 is returned.
    if (std::isnan(x) || (x != -1.0f && !points_[channel].contains(x))) return -1;
    selection_[channel] = x;
    return 0;
}

bool ToneCurve::ControlPointIsSelected(enChannel channel, float x) const {
    return selection_[channel] == x;
}

float ToneCurve::GetLeftControlPoint(enChannel channel, float x) const {
    ControlPoints const& points = points_[channel];
    auto const found = points.find(x);
    if (found == points.end() || found == points.begin()) return 0.0f;
    return std::prev(found)->first;
}

// Adjustments act on the spline's output, so the splines stay current here.
void ToneCurve::SetMidtones(enChannel channel, float value) {
    midtones_[channel] = value;
    midtoneCurve_[channel] = BiasCurve::ForAdjustment(value, kMidtoneGain);
}

void ToneCurve::SetContrast(enChannel channel, float value) {
    contrast_[channel] = value;
}

void ToneCurve::SetShadows(enChannel channel, float value) {
    shadows_[channel] = value;
    shadowCurve_[channel] = BiasCurve::ForAdjustment(value, ShadowGain(value));
}

void ToneCurve::SetHighlights(enChannel channel, float value) {
    highlights_[channel] = value;
    highlightCurve_[channel] = BiasCurve::ForAdjustment(value, HighlightGain(value));
}

std::vector<ToneCurve::Cubic> const& ToneCurve::GetSegments(enChannel channel) {
    if (!splinesCurrent_) InitCurves();
    return segments_[channel];
}

float ToneCurve::SampleRaw(enChannel channel, float x) {
    if (!splinesCurrent_) InitCurves();
    ControlPoints const& points = points_[channel];
    // A channel without points (a stored form can give one) acts as the identity.
    if (points.empty()) return ClampUnit(x);
    // Outside its points the curve is flat, and an end point's output is returned unclamped. A
    // channel with a single point is constant: each number lies on one side of it or at it.
    if (x <= points.begin()->first) return points.begin()->second.y;
    if (x >= points.rbegin()->first) return points.rbegin()->second.y;
    for (Cubic const& s : segments_[channel]) {
        // Neighbouring segments share an input, where the left one answers.
        if (s.start <= x && x <= s.end) return tone_steps::SegmentValue(x, s.c0, s.c1, s.c2, s.c3);
    }
    // Reached when x is not a number, since it fails each comparison above.
    return 0.0f;
}

float ToneCurve::Sample(enChannel channel, float x) {
    float v = SampleRaw(channel, x);
    // An adjustment of 0 is skipped, not run, because the contrast step would still clamp the
    // value.
    if (contrast_[channel] != 0.0f) v = ApplyContrastTranform(channel, v);
    if (shadows_[channel] != 0.0f) v = ApplyShadowTransform(channel, v);
    if (midtones_[channel] != 0.0f) v = ApplyMidtoneTransform(channel, v);
    if (highlights_[channel] != 0.0f) v = ApplyHighlightTranform(channel, v);
    return v;
}

float ToneCurve::ApplyContrastTranform(enChannel channel, float v) const {
    float const c = contrast_[channel];
    // For v = 0.25, a contrast of 0.5 gives 0.25 + 0.5 * (0.125 - 0.25) = 0.1875, and one of -0.5
    // gives about 0.302.
    if (c > 0.0f) return tone_steps::RaiseContrast(v, c);
    if (c < 0.0f) return tone_steps::LowerContrast(v, c);
    return ClampUnit(v);
}

float ToneCurve::ApplyShadowTransform(enChannel channel, float v) const {
    return tone_steps::ShadowStep(shadowCurve_[channel], v);
}

float ToneCurve::ApplyMidtoneTransform(enChannel channel, float v) const {
    return tone_steps::MidtoneStep(midtoneCurve_[channel], v);
}

float ToneCurve::ApplyHighlightTranform(enChannel channel, float v) const {
    return tone_steps::HighlightStep(highlightCurve_[channel], v);
}

bool ToneCurve::DefaultCurve(enChannel channel) const {
    ControlPoints const& points = points_[channel];
    // The test is for this exact pair of points: a third point on the diagonal makes the channel
    // count as changed.
    bool const identityPoints = points.size() == 2 && points.begin()->first == 0.0f &&
                                points.begin()->second.y == 0.0f &&
                                points.rbegin()->first == 1.0f && points.rbegin()->second.y == 1.0f;
    return !identityPoints || HasSecondCurve(channel);
}

bool ToneCurve::CanAffectInput() const {
    for (int c = 0; c < kChannels; ++c) {
        if (DefaultCurve(static_cast<enChannel>(c))) return true;
    }
    return false;
}

bool ToneCurve::HasSecondCurve(enChannel channel) const {
    // Written as "not equal to 0" so that a value that is not a number counts as set.
    return midtones_[channel] != 0.0f || contrast_[channel] != 0.0f || shadows_[channel] != 0.0f ||
           highlights_[channel] != 0.0f;
}

// Does not set splinesCurrent_, as the other channels may still be out of date; InitCurves sets it
// after all four.
void ToneCurve::InitCurve(enChannel channel) {
    segments_[channel] = CurveFromControlPoints(points_[channel]);
}

void ToneCurve::InitCurves() {
    for (int c = 0; c < kChannels; ++c) InitCurve(static_cast<enChannel>(c));
    splinesCurrent_ = true;
}
