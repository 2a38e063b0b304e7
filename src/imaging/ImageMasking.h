#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Progress.h"

// Restricting a result to a mask: result = source + m × (result − source)
// with m the mask sample on the full scale (255, 32768 or 1). rect is not
// clipped: it lies inside source and result; the mask is tested per pixel.
namespace ZkImageUtils {

// Outside the mask's bounds the result pixel becomes the source pixel.
// T = unsigned char, unsigned short, float.
template <class T>
void Mask(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask,
          Image<T>& result);

// Outside the mask's bounds m is the mask's outsideValue.
void MaskSafe(IntRect const& rect, Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask, Image<unsigned char>& result);
// The same, reporting progress from `from` to `to` after each row (sink may be null).
void MaskSafe(IntRect const& rect, Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask, Image<unsigned char>& result,
              ProgressUpdateSink* sink, double from, double to);

// Only result's alpha: the source's alpha scaled by m (outsideValue outside
// the mask). T = unsigned char, unsigned short.
template <class T>
void MaskOpacitySafe(IntRect const& rect, Image<T> const& source,
                     SingleChannelImage<T> const& mask, Image<T>& result);

// Only result's alpha: scaled by autoselect's alpha at the same pixel.
// T = unsigned char, unsigned short, float.
template <class T>
void MaskWithAutoselect(IntRect const& rect, Image<T> const& autoselect, Image<T>& result);

}  // namespace ZkImageUtils
