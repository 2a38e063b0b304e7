#pragma once

#include <cstdint>

#include "effects/ColorGrainSettings.h"

// One row of pixels to grain, as planes whose length is a multiple of 8 (the
// lanes past the row's end are grained too and then dropped).
struct ColorGrainRow {
    float* red = nullptr;
    float* green = nullptr;
    float* blue = nullptr;
    float const* noiseHue = nullptr;
    float const* noiseSaturation = nullptr;
    float const* noiseBrightness = nullptr;
    int count = 0;
    // Position of the first pixel, and ColourlessRowHash of the row.
    int left = 0;
    std::uint32_t rowHash = 0;
};

// What the hues of a row's colourless pixels derive from, with their x.
std::uint32_t ColourlessRowHash(int y, std::uint32_t hueKey);

// The grain of every pixel of a row from its three noise values. The AVX2 form
// runs only where ProcessorHasAvx2(); both give the bits of the scalar steps.
void GrainRowSse2(ColorGrainSettings const& settings, ColorGrainRow const& row);
void GrainRowAvx2(ColorGrainSettings const& settings, ColorGrainRow const& row);
void GrainRow(ColorGrainSettings const& settings, ColorGrainRow const& row);
