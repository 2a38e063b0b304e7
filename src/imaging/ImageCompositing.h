#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Pixel.h"

// Laying one image over another with straight (not premultiplied) alpha.
namespace ZkImageUtils {

// The bottom weight w = floor((255 − a) b / 255) and the result alpha a + w
// of the 8-bit "over" for top alpha a and bottom alpha b, looked up in a
// table filled once, safely from any thread, on first use.
struct ByteCompositeWeights {
    unsigned char bottomWeight;
    unsigned char alpha;
};
ByteCompositeWeights CompositeWeights(unsigned char topAlpha, unsigned char bottomAlpha);

// Every pixel of rect (inside all three images, unchecked) of result becomes
// top over bottom; top carries alpha. Over a bottom without alpha the
// result's alpha is left as it was. T = unsigned char, unsigned short.
template <class T>
void CompositeFramebuffer(IntRect const& rect, Image<T> const& top, Image<T> const& bottom,
                          Image<T>& result);

}  // namespace ZkImageUtils
