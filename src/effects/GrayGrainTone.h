#pragma once

#include <emmintrin.h>

#include "effects/BlackAndWhiteShapes.h"
#include "effects/GrayOperations.h"
#include "framework/ParameterKey.h"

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

    // Apply over count pixels step floats apart and their noise, four at once.
    void ApplyRow(float* p, int step, float const* noise, int count) const {
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            float* const q = p + i * step;
            if (step == 1) {
                _mm_storeu_ps(q, Apply(_mm_loadu_ps(q), _mm_loadu_ps(noise + i)));
            } else {
                alignas(16) float moved[4];
                __m128 const v = _mm_set_ps(q[3 * step], q[2 * step], q[step], q[0]);
                _mm_store_ps(moved, Apply(v, _mm_loadu_ps(noise + i)));
                for (int k = 0; k < 4; ++k) q[k * step] = moved[k];
            }
        }
        for (; i < count; ++i) p[i * step] = Apply(p[i * step], noise[i]);
    }

    // Apply to four pixels: the same operations, the branches as selects.
    __m128 Apply(__m128 v, __m128 n) const {
        __m128 const a = Ramp4(v, -0.5f, 0.0f), b = Ramp4(v, 0.0f, 0.5f);
        __m128 const c = Ramp4(v, 0.5f, 1.0f), d = Ramp4(v, 1.0f, 1.5f);
        __m128 const positive = _mm_cmpge_ps(n, _mm_setzero_ps());
        __m128 const s = Shape4(Select(positive, n, Negate(n)));
        __m128 const shaped = Select(positive, s, Negate(s));
        __m128 const weight =
            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(highlights), _mm_sub_ps(c, d)),
                       _mm_add_ps(_mm_mul_ps(_mm_set1_ps(shadows), _mm_sub_ps(a, b)),
                                  _mm_mul_ps(_mm_set1_ps(midtones), _mm_sub_ps(b, c))));
        return Clamp4(_mm_add_ps(v, _mm_mul_ps(_mm_mul_ps(weight, _mm_set1_ps(gain)), shaped)));
    }

    static __m128 Select(__m128 mask, __m128 a, __m128 b) {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }
    static __m128 Negate(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }
    static __m128 Clamp4(__m128 v) {
        __m128 const one = _mm_set1_ps(1.0f);
        __m128 const capped = Select(_mm_cmplt_ps(v, one), v, one);
        return _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), capped);
    }
    static __m128 Ramp4(__m128 v, float lo, float hi) {
        __m128 const u = _mm_div_ps(_mm_sub_ps(v, _mm_set1_ps(lo)), _mm_set1_ps(hi - lo));
        __m128 const smooth = _mm_mul_ps(
            _mm_mul_ps(u, u), _mm_add_ps(_mm_mul_ps(u, _mm_set1_ps(-2.0f)), _mm_set1_ps(3.0f)));
        __m128 const upper = Select(_mm_cmpgt_ps(v, _mm_set1_ps(hi)), _mm_set1_ps(1.0f), smooth);
        return _mm_andnot_ps(_mm_cmplt_ps(v, _mm_set1_ps(lo)), upper);
    }
    __m128 Shape4(__m128 x) const {
        BiasCurve const& curve = shape.Curve();
        if (curve.linear) return x;
        __m128 const beta = _mm_set1_ps(curve.beta);
        __m128 const bent =
            _mm_add_ps(_mm_div_ps(_mm_set1_ps(curve.gamma),
                                  _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(1.0f), x), beta)),
                       beta);
        return Clamp4(bent);
    }
};
