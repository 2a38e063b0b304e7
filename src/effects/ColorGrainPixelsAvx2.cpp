/*
 * Instantiates the lane-generic row loop with the AVX2 lane set.
 */
#include "effects/ColorGrainPixels.h"
#include "effects/ColorGrainPixelsLanes.h"
#include "imaging/SimdLanesAvx2.h"

void GrainRowAvx2(ColorGrainSettings const& settings, ColorGrainRow const& row) {
    color_grain_lanes::GrainRow<Avx2Lanes>(settings, row);
}
