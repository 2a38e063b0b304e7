#pragma once

#include <memory>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

// A linear map of image coordinates and its inverse, both row-major:
// x' = forward[0][0] x + forward[0][1] y, y' = forward[1][0] x + forward[1][1] y.
// Nothing checks that the two are inverse to each other.
struct RotationTransform {
    double forward[2][2];
    double inverse[2][2];
};

namespace ZkImageUtils {

// A new mask holding source mapped by transform: its bounds are those of area
// mapped forward (outward to whole pixels) grown by 3, and each of its pixels
// samples source bilinearly at the inverse-mapped position, taking source's
// outside value beyond it. The new mask's own outside value is 0. Throws
// std::bad_alloc when its memory cannot be had.
//
// Instances exist for T = unsigned char and unsigned short.
template <class T>
std::shared_ptr<SingleChannelImage<T>> CreateRotatedCopy(RotationTransform const& transform,
                                                         IntRect const& area,
                                                         SingleChannelImage<T> const& source);

}  // namespace ZkImageUtils
