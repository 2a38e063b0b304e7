#include "imaging/SimdLanesAvx2.h"

#include "effects/ColorGrainPixels.h"
#include "effects/ColorGrainPixelsLanes.h"

void GrainRowAvx2(ColorGrainSettings const& settings, ColorGrainRow const& row) {
    color_grain_lanes::GrainRow<Avx2Lanes>(settings, row);
}
