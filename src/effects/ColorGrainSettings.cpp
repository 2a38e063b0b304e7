/*
 * Turns the percentage parameters of a look into the factors the grain loop multiplies by. Push
 * processing feeds both the band strengths and the roughness, and roughness in turn sets the
 * brightness gain and the shaping curve. Hue and saturation amounts depend on the variation
 * parameter alone.
 */
#include "effects/ColorGrainSettings.h"

#include <algorithm>
#include <bit>

#include "effects/FilmRenderValues.h"
#include "framework/FilterParameters.h"
#include "framework/ParameterKey.h"
#include "imaging/IntRect.h"

namespace {

// One step below the nearest float of 0.3: the gain and roughness curves are
// tuned to it.
constexpr float kRoughnessSlope = std::bit_cast<float>(0x3E999999u);

// Push processing in stops / 3, as the looks read it.
float Push(FilterParameters const& parameters) {
    return static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
}

float BandStrength(FilterParameters const& parameters, int key, float overall, float scale) {
    // A band of 50 with a push parameter of 3 gives 0.5 + 0.2 = 0.7; an overall of 0.8 at scale 1
    // makes that 0.56. Positive push therefore gives strength even to a band set to 0.
    float const band = static_cast<float>(0.01 * parameters.GetParameter<double>(key)) +
                       (Push(parameters) * 0.2f + 0.0f);
    return scale * (overall * std::clamp(band, 0.0f, 1.0f));
}

}  // namespace

ColorGrainSettings ColorGrainSettings::From(FilterParameters const& parameters,
                                            IntRect const& document, double downscale) {
    ColorGrainSettings s;
    float scale = 1.0f;
    s.cellSize = FilmRenderValues::GrainSize(parameters, downscale, scale, document);
    float const overall = static_cast<float>(0.01 * parameters.GetParameter<double>("CGst"_key));
    s.shadow = BandStrength(parameters, "CGsh"_key, overall, scale);
    s.midtone = BandStrength(parameters, "CGmi"_key, overall, scale);
    s.highlight = BandStrength(parameters, "CGhi"_key, overall, scale);

    float const roughness =
        std::clamp(static_cast<float>(0.01 * parameters.GetParameter<int>("CGgo"_key)) +
                       (Push(parameters) * 0.3f + 0.0f),
                   0.0f, 1.0f);
    // Rougher grain gets less gain: about 0.43 at roughness 0 and 0.23 at 1. The curve's value at
    // 0.5 meanwhile rises from 0.2 to 0.8.
    s.brightnessGain = 0.3f / ((roughness * kRoughnessSlope + 0.35f) * 2.0f);
    s.curve = BiasCurve::Through(0.5f, roughness * 0.6f + 0.2f);

    float const variation = static_cast<float>(parameters.GetParameter<int>("CGgc"_key) * 0.01);
    s.hueAmount = variation * 0.4f;
    s.saturationAmount = variation * 0.8f;
    return s;
}

float ColorGrainSettings::Shape(float v) const {
    return std::clamp(curve.Bent(v), 0.0f, 1.0f);
}
