#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"

// Separable scalers for 8-bit and 16-bit images: every pixel of dst's bounds
// is filled from src, scaled by the ratio of the sizes of srcRect and dstRect
// (destination x falls on source x × ratio, no half-pixel shift). A horizontal
// pass over the rows of srcRect goes into an intermediate image of the sample
// type, then a vertical pass into dst; each pass rounds half up and clamps to
// the sample range. Taps outside the image are clamped to its edge pixels.
// Source and destination have the same layout; every sample, alpha included,
// is filtered alike. An empty srcRect or dstRect leaves dst untouched.
// Throws std::bad_alloc when scratch memory runs out (dst then partly written).
// Re-entrant.
//
// Instances exist for T = unsigned char and unsigned short.
namespace ZkImageUtils {

// Taps c and c + 1 clamped into srcRect (and into src where srcRect reaches
// past it); the value is a + trunc((b - a) f), so it always lies between the
// two samples and leans towards the first.
template <class T>
void ScaleImageBilinear(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                        IntRect const& dstRect);

// Keys' cubic convolution (a = -0.5) over four taps, not normalised.
template <class T>
void ScaleImageBicubic(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                       IntRect const& dstRect);

// The Lanczos kernel (a = 2) stretched by `stretch` source pixels over eight
// taps, each weight divided by `stretch`, not normalised. A stretch below 1
// counts as 1.
template <class T>
void ScaleImageLanczos(Image<T>& dst, Image<T> const& src, IntRect const& srcRect,
                       IntRect const& dstRect, int stretch);

}  // namespace ZkImageUtils
