#pragma once

// The grain of a row of pixels, written once for every lane set of SimdLanes.h;
// each lane gets the bits the scalar steps, with their branches, give its
// pixel. Included by the sources that instantiate it for one width.

#include <cstdint>

#include "effects/ColorGrainPixels.h"
#include "imaging/NumericHelpers.h"
#include "imaging/SimdLanes.h"
#include "imaging/ZkColorUtilLanes.h"

namespace color_grain_lanes {

// std::clamp(v, lo, hi): max and min return v, not a bound, for NaN and -0.
template <class L>
inline typename L::Float Clamp(typename L::Float v, float lo, float hi) {
    return L::Min(L::Set(hi), L::Max(L::Set(lo), v));
}

// Positive_fMod(h, 1) without the library calls: fmod by 1 is exact and equals
// h minus its truncation wherever that fits an int; the library takes the rest.
template <class L>
inline typename L::Float WrapHue(typename L::Float h) {
    auto r = L::Sub(h, L::ToFloat(L::Truncate(h)));
    r = Select<L>(L::Less(r, L::Zero()), L::Add(r, L::Set(1.0f)), r);
    r = L::AndNot(L::Equal(r, L::Set(1.0f)), r);
    auto const fits = L::Less(L::AndNot(L::Set(-0.0f), h), L::Set(2147483648.0f));
    if (!L::All(fits)) {
        alignas(32) float in[L::kWidth], out[L::kWidth];
        L::Store(in, h);
        L::Store(out, r);
        for (int i = 0; i < L::kWidth; ++i) {
            // Compared both ways rather than through std::fabs, which an
            // unoptimised build would emit here as AVX2 code that other
            // objects could be linked to.
            if (!(in[i] > -2147483648.0f && in[i] < 2147483648.0f)) {
                out[i] = Positive_fMod(in[i], 1.0f);
            }
        }
        r = L::Load(out);
    }
    return r;
}

// The integer hash of colourless hues; ColourlessRowHash is its scalar form.
template <class L>
inline typename L::Int Mix(typename L::Int h) {
    h = L::XorInt(h, L::template ShiftRight<16>(h));
    h = L::MultiplyLow(h, 0x7FEB352Du);
    h = L::XorInt(h, L::template ShiftRight<15>(h));
    h = L::MultiplyLow(h, 0x846CA68Bu);
    return L::XorInt(h, L::template ShiftRight<16>(h));
}

// The hue a colourless pixel is given: a function of its absolute position and
// the key alone, so it does not depend on how the image was cut. [0, 1).
// rowHash is ColourlessRowHash of the pixels' row.
template <class L>
inline typename L::Float ColourlessHue(typename L::Int x, std::uint32_t rowHash) {
    auto const h = Mix<L>(L::XorInt(L::SetInt(static_cast<std::int32_t>(rowHash)), x));
    return L::Mul(L::ToFloat(L::template ShiftRight<8>(h)), L::Set(0x1p-24f));
}

// The shaping curve on brightness noise of either sign.
template <class L>
inline typename L::Float ShapeNoise(ColorGrainSettings const& s, typename L::Float noise) {
    auto const positive = L::GreaterOrEqual(noise, L::Zero());
    auto const v = Select<L>(positive, noise, Negate<L>(noise));
    // BiasCurve::Bent in lane operations: its instance on a vector type would
    // be code that an AVX2 object shares with the rest.
    auto const beta = L::Set(s.curve.beta);
    auto const shaped =
        Clamp<L>(L::Add(L::Div(L::Set(s.curve.gamma), L::Sub(L::Sub(L::Set(1.0f), v), beta)), beta),
                 0.0f, 1.0f);
    return Select<L>(positive, shaped, Negate<L>(shaped));
}

// Hue, saturation and brightness move by the noise weighted by the pixel's
// brightness bands.
template <class L>
void GrainRow(ColorGrainSettings const& settings, ColorGrainRow const& row) {
    using V = typename L::Float;
    // A local, which the stores into the planes cannot alias.
    ColorGrainSettings const s = settings;
    for (int i = 0; i < row.count; i += L::kWidth) {
        V red = L::Load(row.red + i), green = L::Load(row.green + i), blue = L::Load(row.blue + i);
        V hue, saturation, brightness;
        ZkColorUtil::RGBtoHSB<L>(red, green, blue, hue, saturation, brightness);
        V const low = SmoothStepOverHalf<L>(0.0f, brightness);
        V const high = SmoothStepOverHalf<L>(0.5f, brightness);
        V const shadowBand = L::Sub(SmoothStepOverHalf<L>(-0.5f, brightness), low);
        V const midtoneBand = L::Sub(low, high);
        V const highlightBand = L::Sub(high, SmoothStepOverHalf<L>(1.0f, brightness));
        V noiseBrightness = L::Load(row.noiseBrightness + i);
        // Not Shaped(): an unoptimised AVX2 build would emit it for other objects to share.
        if (!s.curve.linear) noiseBrightness = ShapeNoise<L>(s, noiseBrightness);
        V const colourless = L::Equal(saturation, L::Zero());
        if (L::Any(colourless)) {
            hue = Select<L>(colourless, ColourlessHue<L>(L::Ramp(row.left + i), row.rowHash), hue);
        }
        V const w = L::Add(
            L::Mul(L::Set(s.highlight), highlightBand),
            L::Add(L::Mul(L::Set(s.midtone), midtoneBand), L::Mul(L::Set(s.shadow), shadowBand)));
        hue = WrapHue<L>(
            L::Add(hue, L::Mul(L::Mul(L::Load(row.noiseHue + i), w), L::Set(s.hueAmount))));
        saturation = Clamp<L>(L::Add(saturation, L::Mul(L::Mul(L::Load(row.noiseSaturation + i), w),
                                                        L::Set(s.saturationAmount))),
                              0.0f, 1.0f);
        brightness = Clamp<L>(
            L::Add(brightness, L::Mul(noiseBrightness, L::Mul(w, L::Set(s.brightnessGain)))), 0.0f,
            1.0f);
        ZkColorUtil::HSBtoRGB<L>(hue, saturation, brightness, red, green, blue);
        L::Store(row.red + i, red);
        L::Store(row.green + i, green);
        L::Store(row.blue + i, blue);
    }
}

}  // namespace color_grain_lanes
