#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Pixel.h"

// Fills of the alpha or the colour samples, the transparency pattern and
// brightening. Regions are unchecked: they lie inside the image.
namespace ZkImageUtils {

// Gives every fully transparent pixel a pattern of cells 3 wide and 5 high,
// anchored at the absolute origin (magenta, green and black for RGB); other
// pixels and images without alpha are untouched.
// T = unsigned char, unsigned short, float.
template <class T>
void CheckerboardInTransparentAreas(Image<T>& image);

// The alpha of every pixel of rect (or of the whole image) becomes value.
// T = unsigned short, float.
template <class T>
void FillOpacity(Image<T>& image, T value, IntRect const& rect);
template <class T>
void FillOpacity(Image<T>& image, T value);

// The colour samples of every pixel of rect (or of the whole image) become
// those of colour, which has the image's layout; alpha is untouched.
// T = unsigned char, unsigned short.
template <class T>
void FillColors(Image<T>& image, Pixel<T> const& colour, IntRect const& rect);
template <class T>
void FillColors(Image<T>& image, Pixel<T> const& colour);

// Samples 0 .. colorChannels − 1 times factor, truncated, at most 255 (and
// at least 0 for a negative factor).
void Brighten(Image<unsigned char>& image, double factor);

}  // namespace ZkImageUtils
