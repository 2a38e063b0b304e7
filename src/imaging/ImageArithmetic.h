#pragma once

#include "imaging/Image.h"

// Arithmetic on samples, without clamping to the sample range.
namespace ZkImageUtils {

// Over first's bounds, each colour sample of result = a + trunc((b − a) × t),
// a from first and b from second (both covering first's bounds), the colours
// being the samples before the alpha; alpha is skipped.
// Instances <double, unsigned char> and <double, unsigned short>.
template <class Real, class T>
void LerpColors(Real t, Image<T> const& first, Image<T> const& second, Image<T>& result);

// Every sample plus (times) value, in double. T = float, double.
template <class T>
void ImageScalarAdd(SingleChannelImage<T>& image, double value);
template <class T>
void ImageScalarMultiply(SingleChannelImage<T>& image, double value);

}  // namespace ZkImageUtils
