/*
 * Turns the settings into running sums of weights over their total, so each share starts where the
 * previous one ends.
 */
#include "pipelines/ColorFilmProgressShares.h"

#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"

ColorFilmProgressShares::ColorFilmProgressShares(FilterParameters const& parameters) {
    bool const blur = FilmRenderValues::BlurStrength(parameters) > 0.0f;
    bool const sharpen = parameters.GetParameter<double>("CFsa"_key) > 0.0;
    bool const dust = parameters.GetParameter<int>("DSst"_key) != 0 ||
                      parameters.GetParameter<int>("DSss"_key) != 0;
    // Must follow the order of Share; the five constant ones keep the divisor above zero.
    std::array<int, kShareCount> const weights = {1, 1, 1, 1, blur, sharpen, 1, dust};
    int total = 0;
    for (int w : weights) total += w;
    int done = 0;
    for (int i = 0; i < kShareCount; ++i) {
        // With all three optional effects off, total is 5: blur spans 0.8 to 0.8, grain 0.8 to 1.
        bounds[i] = static_cast<double>(done) / total;
        done += weights[i];
    }
    bounds[kShareCount] = 1.0;
}
