#pragma once

#include <QString>

#include "framework/FilterParameters.h"
#include "framework/ParameterKey.h"
#include "imaging/IntRect.h"

class ToneCurve;

// What the film renders derive from a parameter set: the film filters inherit
// these, and the render steps below them call them directly.
struct FilmRenderValues {
    // Strength of the film blur from its opacity and the push processing; 0
    // when it is not a number. The blur runs only when it is above 0.
    static float BlurStrength(FilterParameters const& parameters);
    // Gaussian width of the film blur in full-resolution pixels of rect (the
    // unscaled document); 0 when the blur is off.
    static float BlurSigma(FilterParameters const& parameters, IntRect const& rect);
    // Film grain size in rendered pixels; strength receives a factor below 1
    // for grain finer than one pixel, which is then drawn at size 1.
    static float GrainSize(FilterParameters const& parameters, double downscale, float& strength,
                           IntRect const& rect);
    // The four-channel curve of the tone-curve keys CErg, CEre, CEgr, CEbl.
    static ToneCurve GetToneCurve(FilterParameters const& parameters);
    // The identity curve text of one tone-curve channel (0 master to 3 blue),
    // the keys' default.
    static QString IdentityToneCurveText(int channel);

    static constexpr int kToneCurveKeys[4] = {"CErg"_key, "CEre"_key, "CEgr"_key, "CEbl"_key};
};
