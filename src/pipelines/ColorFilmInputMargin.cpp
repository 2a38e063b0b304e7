/*
 * Works out how many pixels beyond a block the effects and the resize read. The effects count by
 * the larger of two estimates, one from their full-resolution widths and one from FilmFocus at
 * render resolution. EffectsMargin stops there, while Margin adds the resize's reach and caps the
 * sum at the layer's longer side.
 */
#include "pipelines/ColorFilmInputMargin.h"

#include <algorithm>
#include <cmath>

#include "effects/BlurAndSharpen.h"
#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/NumericHelpers.h"

namespace ColorFilmInputMargin {

namespace {

constexpr int kFixed = 14;

int LongerSide(IntRect const& rect) {
    return std::max(0, std::max(rect.Width(), rect.Height()));
}

}  // namespace

int EffectsTerm(FilterParameters const& parameters, IntRect const& document) {
    float const sigma = FilmRenderValues::BlurSigma(parameters, document);
    float rho = 0.0f;
    if (parameters.GetParameter<double>("CFsa"_key) > 0.0) {
        // Scales with the mean of the document's sides: 4000 by 2000 with CFsr at 100 gives 3000 ×
        // 0.0025 = 7.5.
        rho = static_cast<float>(
            static_cast<double>(static_cast<float>(document.Width() + document.Height()) * 0.5f) *
            (parameters.GetParameter<double>("CFsr"_key) * 0.01 * 0.0025));
    }
    float eta = 0.0f;
    if (parameters.GetParameter<int>("IRho"_key) > 0) {
        eta = static_cast<float>(
            static_cast<double>(static_cast<float>(document.Width() + document.Height()) * 0.5f) *
            (parameters.GetParameter<double>("IRhg"_key) * 0.01 * 0.02));
        // At least 1 once IRho is above 0; the negated test turns a NaN into 1 as well.
        if (!(eta >= 1.0f)) eta = 1.0f;
    }
    float const sum = eta + (rho + sigma);
    return CeilingAtMost(std::ceil(4.0f * sum), 1 << 30);
}

int ExactEffectsTerm(FilterParameters const& parameters, IntRect const& document,
                     double downscale) {
    return FilmFocus::Reach(parameters, document, downscale);
}

int ResizeTerm(double factor, IntRect const& scaledLayer) {
    int const longer = LongerSide(scaledLayer);
    if (!(factor > 0.0)) return 0;
    // Doubling a longer side of 1000 gives 1000 × 0.5 / 2 = 250.
    if (factor > 1.0) return CeilingAtMost(longer * (1.0 - 1.0 / factor) / 2.0, longer);
    // A factor of 0.8 gives k = 0.25, a quarter of the longer side; 0.5 already gives all of it.
    double const k = 1.0 / factor - 1.0;
    if (!(k > 1e-7)) return 0;
    return CeilingAtMost(longer * k, longer);
}

int EffectsMargin(FilterParameters const& parameters, IntRect const& document, double downscale) {
    int const effects = std::max(EffectsTerm(parameters, document),
                                 ExactEffectsTerm(parameters, document, downscale));
    return CeilingAtMost(static_cast<double>(effects) + kFixed, 1 << 30);
}

int Margin(FilterParameters const& parameters, IntRect const& document, IntRect const& scaledLayer,
           double downscale) {
    int const longer = LongerSide(scaledLayer);
    int const effects = std::max(EffectsTerm(parameters, document),
                                 ExactEffectsTerm(parameters, document, downscale));
    int const resize = ResizeTerm(parameters.GetParameter<double>("IMrs"_key), scaledLayer);
    // Summed as doubles so that large terms cannot overflow an int; the fixed 14 comes after the
    // cap.
    return CeilingAtMost(static_cast<double>(resize) + effects, longer) + kFixed;
}

}  // namespace ColorFilmInputMargin
