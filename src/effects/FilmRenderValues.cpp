/*
 * Derives the film look's blur width, grain size and tone curve from a parameter set and keeps no
 * state. Blur and grain both build on BaseGrainSize and PushFactor, so a change to either helper
 * moves both results. Sizes are worked out in full-resolution pixels; GrainSize alone divides by
 * downscale.
 */
#include "effects/FilmRenderValues.h"

#include <algorithm>

#include "effects/FilmCodes.h"
#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"

namespace {

// A format the vocabulary does not know counts as the default 35 mm film.
double FilmWidthMillimetres(int format) {
    switch (format) {
        case FilmCode::fiF2:
            return 56.0;
        case FilmCode::fiF3:
            return 101.6;
        default:
            return 24.0;
    }
}

// Grain size in full-resolution pixels of rect, before push processing.
float BaseGrainSize(FilterParameters const& parameters, IntRect const& rect) {
    if (!parameters.GetParameter<bool>("CGau"_key)) {
        return static_cast<float>(parameters.GetParameter<double>("CGsa"_key));
    }
    int const format = parameters.GetParameter<int>("CGff"_key);
    double const relative = parameters.GetParameter<double>("CGsr"_key);
    int const shortSide = std::min(rect.Width(), rect.Height());
    // A short side of 3000 on 24 mm film with a relative size of 1 gives 3000 / 24 / 125 * 2.5 =
    // 2.5 pixels.
    float const size =
        static_cast<float>(shortSide / FilmWidthMillimetres(format) / 125.0 * (relative * 2.5));
    // Written so that a size that is not a number also becomes 1.5.
    return size > 1.5f ? size : 1.5f;
}

// Push processing enlarges the grain by up to 40 % per three stops.
float PushFactor(FilterParameters const& parameters) {
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    return push * 0.39999998f + 1.0f;
}

}  // namespace

float FilmRenderValues::BlurStrength(FilterParameters const& parameters) {
    float const opacity = static_cast<float>(0.01 * parameters.GetParameter<double>("CFbo"_key));
    float const push = static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
    float const strength = opacity + push * 0.6f;
    // Only a value that is not a number differs from itself.
    return strength == strength ? strength : 0.0f;
}

float FilmRenderValues::BlurSigma(FilterParameters const& parameters, IntRect const& rect) {
    if (!(BlurStrength(parameters) > 0.0f)) return 0.0f;
    double const r = 0.01 * parameters.GetParameter<double>("CFbr"_key);
    // Bends the radius so that small settings stay fine: r = 0 gives 0, 0.5 gives 0.2 and 1 gives
    // 1. At 0.2, f is 0.01, and a 4000 by 2000 rect has a base of 30 pixels.
    double const t = 0.44444444444444453 / ((1.0 - r) + 0.33333333333333337) - 0.33333333333333337;
    float const f = t < 0.0 ? 0.0f : static_cast<float>(std::min(t, 1.0)) * 0.05f;
    float const base = static_cast<float>(
        static_cast<double>(static_cast<float>(rect.Width() + rect.Height())) * 0.5 * f);
    float grain = PushFactor(parameters) * BaseGrainSize(parameters, rect);
    if (!(grain >= 1.0f)) grain = 1.0f;
    float const grainWidth = 0.4f * grain;
    float const opacity = static_cast<float>(0.01 * parameters.GetParameter<double>("CFbo"_key));
    // Opacity blends from the grain's width to the base. With opacity 0 and push above 0 the blur
    // still runs, at 0.4 of the grain size.
    return grainWidth + opacity * (base - grainWidth);
}

float FilmRenderValues::GrainSize(FilterParameters const& parameters, double downscale,
                                  float& strength, IntRect const& rect) {
    float const size =
        PushFactor(parameters) * BaseGrainSize(parameters, rect) / static_cast<float>(downscale);
    // A size of 0.5 gives strength 0.5 and a returned size of 1.
    strength = size < 1.0f ? size : 1.0f;
    return size > 1.0f ? size : 1.0f;
}

ToneCurve FilmRenderValues::GetToneCurve(FilterParameters const& parameters) {
    FlattenedToneCurve flat;
    for (int channel = 0; channel < 4; ++channel) {
        // A text that is refused leaves its channel of flat zero-filled, with no points.
        flat.SetCurveDataFromText(channel,
                                  parameters.GetParameter<QString>(kToneCurveKeys[channel]));
    }
    ToneCurve curve;
    curve.Unflatten(flat, ToneCurve::kAllChannels);
    return curve;
}

QString FilmRenderValues::IdentityToneCurveText(int channel) {
    ToneCurve curve;
    auto const c = static_cast<ToneCurve::enChannel>(channel);
    curve.AddControlPoint(c, 0.0f, ToneCurveControlPoint{0.0f});
    curve.AddControlPoint(c, 1.0f, ToneCurveControlPoint{1.0f});
    return curve.Flatten().GetCurveDataAsText(channel);
}
