#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"

// Copies between images of different sample types. 16-bit samples run from 0
// to 32768: to 8 bits they are (v × 255 + 16384) >> 15 keeping the low 8 bits
// (no clamp), from 8 bits (v × 32768 + 128) / 255. Float to 8 bits is
// floor(255 v + 0.5) clamped to 0..255, from 8 bits v / 255.
namespace ZkImageUtils {

// Every sample of the pixels of rect, unchecked. Both images have the
// source's channel layout, packed (pixel step = total channels).
// T = unsigned char, unsigned short, float.
template <class T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& result, IntRect const& rect);
// The same over the common part of the two images' bounds.
template <class T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& result);

// The source's samples of every pixel of rect, unchecked.
// T = unsigned char, unsigned short, float.
template <class T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& result, IntRect const& rect);
// The same over the common part of the two images' bounds.
template <class T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& result);

}  // namespace ZkImageUtils
