#pragma once

#include "imaging/ZkColorUtilLanes.h"

// The lane forms of the hue conversions over planes of values, a vector at a
// time, so that the tests run them at every width alike: in and out are three
// planes each of count values, count a multiple of 8; lanes a conversion
// leaves unwritten keep what out held.
using LanesRow = void (*)(float const* const* in, float* const* out, int count);

template <class L>
void RGBtoHSBRow(float const* const* in, float* const* out, int count) {
    for (int i = 0; i < count; i += L::kWidth) {
        typename L::Float h, s, v;
        ZkColorUtil::RGBtoHSB<L>(L::Load(in[0] + i), L::Load(in[1] + i), L::Load(in[2] + i), h, s,
                                 v);
        L::Store(out[0] + i, h);
        L::Store(out[1] + i, s);
        L::Store(out[2] + i, v);
    }
}

template <class L>
void HSBtoRGBRow(float const* const* in, float* const* out, int count) {
    for (int i = 0; i < count; i += L::kWidth) {
        auto r = L::Load(out[0] + i), g = L::Load(out[1] + i), b = L::Load(out[2] + i);
        ZkColorUtil::HSBtoRGB<L>(L::Load(in[0] + i), L::Load(in[1] + i), L::Load(in[2] + i), r, g,
                                 b);
        L::Store(out[0] + i, r);
        L::Store(out[1] + i, g);
        L::Store(out[2] + i, b);
    }
}

// The AVX2 forms: call only where ProcessorHasAvx2().
void RGBtoHSBRowAvx2(float const* const* in, float* const* out, int count);
void HSBtoRGBRowAvx2(float const* const* in, float* const* out, int count);
