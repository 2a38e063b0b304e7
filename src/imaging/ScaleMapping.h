#pragma once

#include <optional>

#include "imaging/IntRect.h"

namespace ZkImageUtils {

// Source pixels per destination pixel along each axis: destination coordinate
// v maps to source coordinate v × ratio. Only the sizes of the rectangles count.
struct ScaleRatios {
    double x;
    double y;
};

// No ratios when dstRect has no width or height to divide by.
inline std::optional<ScaleRatios> MappingRatios(IntRect const& srcRect, IntRect const& dstRect) {
    if (dstRect.Width() == 0 || dstRect.Height() == 0) return std::nullopt;
    return ScaleRatios{static_cast<double>(srcRect.Width()) / dstRect.Width(),
                       static_cast<double>(srcRect.Height()) / dstRect.Height()};
}

}  // namespace ZkImageUtils
