/*
 * Turns the point a curve must pass through into its constants.
 */
#include "effects/BiasCurve.h"

#include <cmath>

BiasCurve BiasCurve::Through(float p, float q) {
    BiasCurve curve;
    // Too close to the diagonal, the division below would blow up.
    if (std::fabs(q - p) < 0.00001f) return curve;
    curve.linear = false;
    // (0.25, 0.5) gives beta 1.5 and gamma 0.75.
    curve.beta = (1.0f - p) * q / (q - p);
    curve.gamma = curve.beta * (curve.beta - 1.0f);
    return curve;
}

BiasCurve BiasCurve::ForAdjustment(float a, float gain) {
    return Through(0.5f - gain * a, 0.5f + gain * a);
}
