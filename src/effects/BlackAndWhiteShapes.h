#pragma once

#include "effects/BiasCurve.h"

// The small curves of the Black and White steps, single precision throughout.
namespace BlackAndWhiteShapes {

// Below 0 gives 0, above 1 gives 1; a value that is not a number gives 0.
inline float Clamp01(float v) {
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// The bias curve through (0, 0), (0.5, t) and (1, 1), its results kept in
// 0..1; the identity (unclamped) when t is 0.5.
class Midpoint {
public:
    explicit Midpoint(float t) : curve(BiasCurve::Through(0.5f, t)) {}
    float operator()(float x) const { return curve.linear ? x : Clamp01(curve(x)); }
    BiasCurve const& Curve() const { return curve; }

private:
    BiasCurve curve;
};

// 0 below lo, 1 above hi, and the smoothstep between.
inline float Ramp(float v, float lo, float hi) {
    if (v < lo) return 0.0f;
    if (v > hi) return 1.0f;
    float const u = (v - lo) / (hi - lo);
    return (u * u) * (u * -2.0f + 3.0f);
}

}  // namespace BlackAndWhiteShapes
