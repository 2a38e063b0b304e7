#pragma once

#include <QImage>

namespace velmo::test {

// A picture whose every pixel differs from its neighbours, so that any
// change of the scaling shows; `seed` gives pictures that differ.
inline QImage NoisyPicture(int width, int height, QImage::Format format, int seed = 0) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int const v = (x * 37 + y * 101 + (x * y) % 23 + seed * 59) & 255;
            picture.setPixel(x, y, qRgba(v, 255 - v, (v * 7) & 255, (x + y + seed) & 255));
        }
    }
    return picture.convertToFormat(format);
}

}  // namespace velmo::test
