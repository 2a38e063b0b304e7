#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Pixel.h"

// Colour averages and bounding boxes of 8-bit images and masks.
namespace ZkImageUtils {

// The rounded mean colour of area (unchecked) into colour, which has the
// image's layout: with alpha the colours are weighted by alpha (and stay 0
// when everything is transparent) and the alpha is the mean alpha. An empty
// area gives all samples 0.
void GetAverageColor(Image<unsigned char> const& image, IntRect const& area,
                     Pixel<unsigned char>& colour);

// The same over an image taken as the tile rectangle repeated without end, so
// area may lie anywhere; the colours are truncated integer means.
void GetAverageColorTile(Image<unsigned char> const& image, IntRect const& tile,
                         IntRect const& area, Pixel<unsigned char>& colour);

// The smallest rectangle holding every sample above 0; 0,0,0,0 when there is none.
IntRect NonzeroArea(SingleChannelImage<unsigned char> const& mask);
IntRect NonzeroArea(SingleChannelImage<unsigned short> const& mask);
IntRect NonzeroArea(SingleChannelImage<float> const& mask);
IntRect NonzeroArea(SingleChannelImage<double> const& mask);

// The smallest rectangle holding every pixel whose alpha is not 0.
IntRect OpaqueArea(Image<unsigned char> const& image);

}  // namespace ZkImageUtils
