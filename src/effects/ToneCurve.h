#pragma once

#include <map>
#include <vector>

#include "effects/BiasCurve.h"

class FlattenedToneCurve;
class ZkColor;
struct FlattenedToneCurveControlPoint;

// The output value of one control point of a tone curve.
struct ToneCurveControlPoint {
    float y = 0.0f;
};

// Four-channel tone curve: per channel a natural cubic spline through control
// points, followed by contrast, shadow, midtone and highlight adjustments.
// Sampling rebuilds the splines inside the object, so one curve must not be
// sampled from several threads; a render reads a PreparedToneCurve instead.
class ToneCurve {
public:
    enum enChannel : int {
        kAllChannels = -1,
        kMaster = 0,
        kRed = 1,
        kGreen = 2,
        kBlue = 3,
    };
    static constexpr int kChannels = 4;

    // One spline segment over [start, end]: y = c0 + c1 x + c2 x^2 + c3 x^3 with
    // x the absolute input, not an offset from start.
    struct Cubic {
        float start = 0.0f;
        float end = 0.0f;
        float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    };
    using ControlPoints = std::map<float, ToneCurveControlPoint>;

    // Channels without points sample as the identity until points are given.
    ToneCurve();

    void Reset(enChannel channel);

    // A non-finite input is refused: it has no place in the ordered points.
    void AddControlPoint(enChannel channel, float x, ToneCurveControlPoint const& point);
    float RemoveControlPoint(enChannel channel, float x, bool keepTwo);
    int SelectControlPoint(enChannel channel, float x);
    bool ControlPointIsSelected(enChannel channel, float x) const;
    float GetLeftControlPoint(enChannel channel, float x) const;
    ControlPoints const& GetControlPoints(enChannel channel) const { return points_[channel]; }
    float GetSelection(enChannel channel) const { return selection_[channel]; }

    // Adjustments are fractions (an editor's slider value / 100).
    void SetMidtones(enChannel channel, float value);
    void SetContrast(enChannel channel, float value);
    void SetShadows(enChannel channel, float value);
    void SetHighlights(enChannel channel, float value);
    float GetMidtones(enChannel channel) const { return midtones_[channel]; }
    float GetContrast(enChannel channel) const { return contrast_[channel]; }
    float GetShadows(enChannel channel) const { return shadows_[channel]; }
    float GetHighlights(enChannel channel) const { return highlights_[channel]; }
    BiasCurve const& GetMidtoneCurve(enChannel channel) const { return midtoneCurve_[channel]; }
    BiasCurve const& GetShadowCurve(enChannel channel) const { return shadowCurve_[channel]; }
    BiasCurve const& GetHighlightCurve(enChannel channel) const { return highlightCurve_[channel]; }
    // The spline's segments in order of input, built first if points changed.
    std::vector<Cubic> const& GetSegments(enChannel channel);

    float SampleRaw(enChannel channel, float x);
    float Sample(enChannel channel, float x);
    // True when the channel is NOT the identity.
    bool DefaultCurve(enChannel channel) const;
    bool CanAffectInput() const;
    bool HasSecondCurve(enChannel channel) const;

    // Eyedroppers: colour components on the 8-bit scale. The black and white
    // points ask the host for the colour's gray level.
    void SetGrayPoint(ZkColor const& color);
    void SetBlackPoint(ZkColor const& color, bool grayOnly);
    void SetWhitePoint(ZkColor const& color, bool grayOnly);

    float ApplyContrastTranform(enChannel channel, float v) const;
    float ApplyShadowTransform(enChannel channel, float v) const;
    float ApplyMidtoneTransform(enChannel channel, float v) const;
    float ApplyHighlightTranform(enChannel channel, float v) const;

    void InitCurve(enChannel channel);
    void InitCurves();

    FlattenedToneCurve Flatten() const;
    void Unflatten(FlattenedToneCurve const& curve, enChannel channel);
    void FlattenChannel(enChannel channel, FlattenedToneCurveControlPoint* points,
                        int& count) const;
    void UnflattenChannel(enChannel channel, FlattenedToneCurveControlPoint const* points,
                          int count);

private:
    template <class Body>
    void ForChannels(enChannel channel, Body body) {
        if (channel == kAllChannels) {
            for (int c = 0; c < kChannels; ++c) body(static_cast<enChannel>(c));
        } else {
            body(channel);
        }
    }
    static std::vector<Cubic> CurveFromControlPoints(ControlPoints const& points);

    ControlPoints points_[kChannels];
    float selection_[kChannels];
    float midtones_[kChannels];
    float contrast_[kChannels];
    float shadows_[kChannels];
    float highlights_[kChannels];
    BiasCurve midtoneCurve_[kChannels];
    BiasCurve highlightCurve_[kChannels];
    BiasCurve shadowCurve_[kChannels];
    std::vector<Cubic> segments_[kChannels];
    bool splinesCurrent_ = false;
};
