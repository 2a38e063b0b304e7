#pragma once

// The one-parameter curve through (0, 0), (p, q) and (1, 1): the tone-curve
// adjustments and the black-and-white contrast and grain roughness bend
// values with it. Single precision throughout, as the looks are tuned to it.
struct BiasCurve {
    bool linear = true;
    float gamma = 0.0f;
    float beta = 0.0f;

    static BiasCurve Through(float p, float q);
    // The curve of an adjustment value a with gain k: through (0.5 - k a, 0.5 + k a).
    static BiasCurve ForAdjustment(float a, float gain);

    float operator()(float x) const { return linear ? x : Bent(x); }
    // The value of a curve that is not linear, for one float or several side by side.
    template <class V>
    V Bent(V x) const {
        return gamma / (1.0f - x - beta) + beta;
    }
};
