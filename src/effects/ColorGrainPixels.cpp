/*
 * Picks the AVX2 or SSE2 form of the grain loop at run time, and hashes a row's position for the
 * hues of its colourless pixels.
 */
#include "effects/ColorGrainPixels.h"

#include "effects/ColorGrainPixelsLanes.h"
#include "imaging/CpuFeatures.h"

namespace {

std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

std::uint32_t ColourlessRowHash(int y, std::uint32_t hueKey) {
    // The sum is unsigned and wraps, so a negative y is valid input.
    return Mix(static_cast<std::uint32_t>(y) + hueKey);
}

void GrainRowSse2(ColorGrainSettings const& settings, ColorGrainRow const& row) {
    color_grain_lanes::GrainRow<Sse2Lanes>(settings, row);
}

void GrainRow(ColorGrainSettings const& settings, ColorGrainRow const& row) {
    if (ProcessorHasAvx2()) {
        GrainRowAvx2(settings, row);
    } else {
        GrainRowSse2(settings, row);
    }
}
