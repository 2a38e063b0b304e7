#pragma once

#include "effects/BlackAndWhiteShapes.h"
#include "effects/GrayOperations.h"
#include "framework/ParameterKey.h"
#include "imaging/SimdLanes.h"

// How the Black and White grain moves a gray by its noise, a pixel or a row
// at a time.

// The grain's strengths in the shadows, midtones and highlights and how its
// roughness (with push processing) shapes the noise.
struct GrayGrainOperation::Tone {
    float shadows, midtones, highlights;
    float gain;
    BlackAndWhiteShapes::Midpoint shape;

    static Tone From(FilterParameters const& keys, float fineness) {
        using BlackAndWhiteShapes::Clamp01;
        float const push = static_cast<float>(keys.GetParameter<double>("BWpu"_key) / 3.0);
        float const lift = push * 0.2f + 0.0f;
        float const strength = static_cast<float>(0.01 * keys.GetParameter<double>("CGst"_key));
        auto band = [&](int key) {
            float const share = static_cast<float>(0.01 * keys.GetParameter<double>(key));
            return fineness * (strength * Clamp01(share + lift));
        };
        float const roughness =
            static_cast<float>(0.01 * keys.GetParameter<double>("CGgo"_key)) + (push * 0.3f + 0.0f);
        // Treated as no roughness when it is not a number.
        bool const rough = roughness >= 0.0f;
        float const capped = rough ? (roughness < 1.0f ? roughness : 1.0f) : 0.0f;
        float const gain = rough ? 0.3f / ((capped * 0.29999998f + 0.35f) * 2.0f) : 0.42857146f;
        float const midpoint = !rough ? 0.2f : (roughness > 1.0f ? 0.8f : roughness * 0.6f + 0.2f);
        return {band("CGsh"_key), band("CGmi"_key), band("CGhi"_key), gain,
                BlackAndWhiteShapes::Midpoint(midpoint)};
    }

    bool None() const { return shadows == 0.0f && midtones == 0.0f && highlights == 0.0f; }

    // v moved by the noise n, as much as its tone band asks.
    float Apply(float v, float n) const {
        using BlackAndWhiteShapes::Clamp01;
        using BlackAndWhiteShapes::Ramp;
        float const a = Ramp(v, -0.5f, 0.0f), b = Ramp(v, 0.0f, 0.5f);
        float const c = Ramp(v, 0.5f, 1.0f), d = Ramp(v, 1.0f, 1.5f);
        float const shaped = n >= 0.0f ? shape(n) : -shape(-n);
        float const weight = highlights * (c - d) + (shadows * (a - b) + midtones * (b - c));
        return Clamp01(v + (weight * gain) * shaped);
    }

    // The row form's lanes: SSE2, which every x86-64 processor has.
    using L = Sse2Lanes;
    using V = L::Float;

    // Apply over count pixels step floats apart and their noise, four at once.
    void ApplyRow(float* p, int step, float const* noise, int count) const {
        int i = 0;
        for (; i + L::kWidth <= count; i += L::kWidth) {
            float* const q = p + i * step;
            if (step == 1) {
                L::Store(q, Apply(L::Load(q), L::Load(noise + i)));
            } else {
                float v[L::kWidth];
                for (int k = 0; k < L::kWidth; ++k) v[k] = q[k * step];
                L::Store(v, Apply(L::Load(v), L::Load(noise + i)));
                for (int k = 0; k < L::kWidth; ++k) q[k * step] = v[k];
            }
        }
        for (; i < count; ++i) p[i * step] = Apply(p[i * step], noise[i]);
    }

    // Apply to four pixels: the same operations, the branches as selects.
    V Apply(V v, V n) const {
        auto const a = SmoothStepOverHalf<L>(-0.5f, v), b = SmoothStepOverHalf<L>(0.0f, v);
        auto const c = SmoothStepOverHalf<L>(0.5f, v), d = SmoothStepOverHalf<L>(1.0f, v);
        auto const positive = L::GreaterOrEqual(n, L::Zero());
        auto const s = Shape4(Select<L>(positive, n, Negate<L>(n)));
        auto const shaped = Select<L>(positive, s, Negate<L>(s));
        auto const weight = L::Add(
            L::Mul(L::Set(highlights), L::Sub(c, d)),
            L::Add(L::Mul(L::Set(shadows), L::Sub(a, b)), L::Mul(L::Set(midtones), L::Sub(b, c))));
        return Clamp4(L::Add(v, L::Mul(L::Mul(weight, L::Set(gain)), shaped)));
    }

    // Clamp01: a value that is not a number gives 0.
    static V Clamp4(V v) {
        auto const one = L::Set(1.0f);
        return L::And(L::Greater(v, L::Zero()), Select<L>(L::Less(v, one), v, one));
    }
    V Shape4(V x) const {
        BiasCurve const& curve = shape.Curve();
        return curve.linear ? x : Clamp4(curve.Bent(x));
    }
};
