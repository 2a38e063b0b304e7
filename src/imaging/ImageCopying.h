#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Vector2.h"

// Copies within one sample type: regions, single channels, masks into alpha,
// content moved by a vector, a gray copy. Regions are clipped to the images
// where stated; the alpha sample is the one the layout names (last or first).
namespace ZkImageUtils {

// The source's samples of each pixel of rect ∩ both bounds.
// T = unsigned char, unsigned short.
template <class T>
void CopyRegion(Image<T> const& source, Image<T>& result, IntRect const& rect);

// Raw sample sourceChannel into raw sample resultChannel, over the common
// bounds; the indices are not checked. T = unsigned char, unsigned short, float.
template <class T>
void CopyArbitraryChannel(Image<T> const& source, int sourceChannel, Image<T>& result,
                          int resultChannel);

// The sample after the colours, over the common bounds.
// T = unsigned char, unsigned short.
template <class T>
void CopyOpacityChannel(Image<T> const& source, Image<T>& result);

// The mask's samples, unscaled, into result's alpha over the common bounds.
// T = unsigned char, unsigned short.
template <class T>
void CopyImage1ToOpacity(SingleChannelImage<T> const& mask, Image<T>& result);

// Moves the content by offset inside the image's own bounds; pixels the moved
// content does not cover keep their values. T = unsigned char, unsigned short.
template <class T>
void ShiftImageData(Image<T>& image, Vector2<int> const& offset);

// A new gray image (alpha kept, last) of the rounded mean of the three
// colours; the caller owns it. Throws std::bad_alloc.
Image<unsigned char>* QuickRGBToGray(Image<unsigned char> const& source);

}  // namespace ZkImageUtils
