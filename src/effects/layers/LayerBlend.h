#pragma once

#include "effects/layers/SingleLayer.h"

// The value a layer's colour c (0..1) makes of the working value w in one
// blend mode, before it is weighed by alpha and opacity.
inline float BlendLayerValue(int mode, float c, float w) {
    switch (mode) {
        case SingleLayer::kMultiply:
            return c * w;
        case SingleLayer::kScreen:
            return 1.0f - (1.0f - c) * (1.0f - w);
        case SingleLayer::kOverlay:
            return w <= 0.5f ? 2.0f * c * w : 1.0f - 2.0f * (1.0f - c) * (1.0f - w);
        default:
            return c;
    }
}
