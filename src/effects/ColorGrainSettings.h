#pragma once

#include "effects/BiasCurve.h"

class FilterParameters;
struct IntRect;

// What the colour grain of a look derives from its parameters, for a render at
// the given downscale factor of a document rectangle.
struct ColorGrainSettings {
    // Lattice cell of the noise in rendered pixels, at least 1.
    float cellSize = 1.0f;
    // Strength of the noise in the shadow, midtone and highlight bands.
    float shadow = 0.0f;
    float midtone = 0.0f;
    float highlight = 0.0f;
    // Factor from the weighted brightness noise to a brightness change.
    float brightnessGain = 0.3f;
    // The curve the brightness noise passes unless it is linear.
    BiasCurve curve;
    float hueAmount = 0.0f;
    float saturationAmount = 0.0f;

    static ColorGrainSettings From(FilterParameters const& parameters, IntRect const& document,
                                   double downscale);
    bool IsOff() const { return shadow == 0.0f && midtone == 0.0f && highlight == 0.0f; }
    bool Shaped() const { return !curve.linear; }
    // The shaping curve on a magnitude of brightness noise, 0..1.
    float Shape(float v) const;
};
