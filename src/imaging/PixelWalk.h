#pragma once

#include "imaging/Image.h"
#include "imaging/IntRect.h"

// Row-major walk over the pixels of rect (inside the image): f(pixel, x, y)
// gets the address of each pixel's first sample.
template <class T, class F>
void ForEachPixel(Image<T>& image, IntRect const& rect, F f) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* pixel = image.At(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, pixel += image.pixelStep) f(pixel, x, y);
    }
}
