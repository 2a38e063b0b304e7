#pragma once

#include <vector>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

// Resampling of one image into another. The ratio of the sizes of srcRect and
// dstRect gives the scale; every pixel of dst's bounds is written, from the
// source position of its absolute coordinates (destination 0 falls on source 0),
// so a destination scaled tile by tile equals one scaled at once. Source and
// destination have the same layout. Stateless and re-entrant: calls on one
// source into disjoint destinations may run at the same time.
//
// Instances exist for T = unsigned char, unsigned short and float.
namespace ZkImageUtils {

enum Interpolation : int {
    kInterpolateNearestNeighbor = 0,
    kInterpolateLinear = 1,
    kInterpolateCubic = 2,
    kInterpolateSinc = 3,
    kInterpolateSincNarrow = 4,
    kInterpolateNearestNeighborShift = 5,
};

// Builds the kernel table the interpolation needs and runs its kernel. Any
// value outside 0..5 leaves dst untouched.
template <class T>
void ScaleImage(Image<T>& dst, Image<T> const& src, IntRect const& srcRect, IntRect const& dstRect,
                Interpolation interpolation);

// Copies the source pixel at ((x + 0.5) rX, (y + 0.5) rY), rounded down and
// clamped into srcRect ∩ source bounds.
template <class T>
void ScaleImageNearestNeighbor(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                               IntRect const& dstRect);

// Over equal bounds: a one-to-one copy that converts between the two layouts
// (alpha first or last). Otherwise copies the source pixel at
// floor(x rX + 0.5), floor(y rY + 0.5), clamped into the source bounds.
template <class T>
void ScaleImageNearestNeighborShift(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                                    IntRect const& dstRect);

// Separable convolution with 4 or 8 taps per axis whose weights are looked up
// in a 10000-entry table spanning 2 (4-tap) or 4 (8-tap) source pixels and
// normalised per column and row. Taps outside the source are mirrored about
// its edge pixels.
template <class T>
void ScaleImage4tap(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                    IntRect const& dstRect, std::vector<float> const& table);
template <class T>
void ScaleImage8tap(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                    IntRect const& dstRect, std::vector<float> const& table);

}  // namespace ZkImageUtils
