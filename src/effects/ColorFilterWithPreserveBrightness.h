#pragma once

#include "imaging/Pixel.h"

// pixel multiplied by filter's colour. With preserve set the filtered colour
// is brought back to the pixel's brightness, gaining at most 1.5 and never
// past 1; where that is not enough the filter is weakened instead. scratch
// needs three colour channels and is overwritten.
template <class T>
void ColorFilterWithPreserveBrightness(Pixel<T> const& filter, bool preserve, Pixel<T>& scratch,
                                       Pixel<T>& pixel);

template <>
void ColorFilterWithPreserveBrightness<float>(Pixel<float> const& filter, bool preserve,
                                              Pixel<float>& scratch, Pixel<float>& pixel);
