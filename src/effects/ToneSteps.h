#pragma once

#include <emmintrin.h>

#include <cmath>

#include "effects/BiasCurve.h"

// The steps of a tone curve on one value, written once for a single float and
// for four floats side by side (SSE2), so that a row of values takes the very
// operations a single value takes. Each step works out both of its sides and
// then picks one; the value picked is the one a branch would have computed.
namespace tone_steps {

using Floats4 = float __attribute__((vector_size(16)));

template <class V>
V Splat(float c);
template <>
inline float Splat<float>(float c) {
    return c;
}
template <>
inline Floats4 Splat<Floats4>(float c) {
    return Floats4{c, c, c, c};
}

inline float Select(bool pick, float a, float b) {
    return pick ? a : b;
}
template <class Mask>
Floats4 Select(Mask pick, Floats4 a, Floats4 b) {
    return pick ? a : b;
}

inline float Sqrt(float v) {
    return std::sqrt(v);
}
// The processor's square root of each float: exact, as std::sqrt is.
inline Floats4 Sqrt(Floats4 v) {
    return _mm_sqrt_ps(v);
}

// A value that is not a number clamps to 0, so no pixel is ever written from one.
template <class V>
V ClampUnit(V v) {
    return Select(v > 1.0f, Splat<V>(1.0f), Select(v >= 0.0f, v, Splat<V>(0.0f)));
}

// A spline segment's cubic at x, c0..c3 its coefficients for the absolute input.
template <class V>
V SegmentValue(V x, V c0, V c1, V c2, V c3) {
    return ClampUnit(c0 + x * (c1 + x * (c2 + x * c3)));
}

// Positive contrast c: towards an S through the middle.
template <class V>
V RaiseContrast(V v, float c) {
    V const low = 2.0f * v * v;
    V const high = 1.0f - 2.0f * (1.0f - v) * (1.0f - v);
    V const s = Select(v < 0.5f, low, high);
    return ClampUnit(v + c * (s - v));
}

// Negative contrast c: towards the inverse S.
template <class V>
V LowerContrast(V v, float c) {
    // An end point's output is not clamped; outside 0..1 the roots would be NaN.
    v = ClampUnit(v);
    V const r = Select(v < 0.5f, Sqrt(0.5f * v), 1.0f - Sqrt(0.5f * (1.0f - v)));
    return ClampUnit(v - c * (r - v));
}

// The shadow step moves v below 0.5 towards the curve's value, fully at 0
// and not at all at 0.5; a straight curve's value is v itself.
template <class V>
V ShadowStep(BiasCurve const& curve, V v) {
    V const t = 2.0f * v;
    V const target = curve.linear ? v : 0.5f * ClampUnit(curve.Bent(t));
    V const weight = Select(v < 0.0f, Splat<V>(1.0f), 1.0f - t * t * (3.0f - 2.0f * t));
    return Select(v < 0.5f, ClampUnit(v + weight * (target - v)), v);
}

// The midtone step bends the whole range.
template <class V>
V MidtoneStep(BiasCurve const& curve, V v) {
    return curve.linear ? v : ClampUnit(curve.Bent(v));
}

// The highlight step mirrors the shadow step above 0.5.
template <class V>
V HighlightStep(BiasCurve const& curve, V v) {
    V const t = 2.0f * (v - 0.5f);
    V const target = curve.linear ? v : 0.5f + 0.5f * ClampUnit(curve.Bent(t));
    V const weight = Select(v > 1.0f, Splat<V>(1.0f), t * t * (3.0f - 2.0f * t));
    return Select(v > 0.5f, ClampUnit(v + weight * (target - v)), v);
}

}  // namespace tone_steps
