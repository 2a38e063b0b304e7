#pragma once

#include <functional>

#include "imaging/Image.h"

// What a layer picture file's header says: its size, turned upright, and
// whether it has alpha. Reading it decodes no pixel.
struct LayerPictureShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
};

// Where a picture's rows go as they are decoded: first their size and layout
// (gray or RGB, alpha last), then each row, top to bottom, upright.
struct LayerPictureRows {
    std::function<void(int width, int height, PixelOrganization const& layout)> start;
    std::function<void(unsigned char const* row)> row;
};

// Whether every pixel of an RGB image has equal colour samples: a picture Qt
// calls gray, which a layer holds as one gray channel.
bool EveryPixelGray(Image<unsigned char> const& image);
// The gray image of one whose pixels are all gray, alpha kept.
Image<unsigned char> GrayOf(Image<unsigned char> const& image);
