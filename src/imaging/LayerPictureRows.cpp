#include "imaging/LayerPictureRows.h"

#include <algorithm>

QSize LayerPictureDecodedSize(LayerPictureShape const& shape, int atLeastWidth, int atLeastHeight) {
    if (!shape.reducible) return {shape.width, shape.height};
    auto const scaled = [](int side, int eighths) { return int((qint64{side} * eighths + 7) / 8); };
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (scaled(shape.width, eighths) >= atLeastWidth &&
            scaled(shape.height, eighths) >= atLeastHeight) {
            return {scaled(shape.width, eighths), scaled(shape.height, eighths)};
        }
    }
    return {shape.width, shape.height};
}

bool LayerPictureRowStream::Skip(int count) {
    for (int i = 0; i < count; ++i) {
        if (!Next()) return false;
    }
    return true;
}

std::size_t LayerPictureRowStream::BytesHeld(int width, int channels) {
    // The decoder's rows: a JPEG's iMCU rows of every component with their
    // context, a PNG's row and the one before; and the inflater's window
    // and the file's buffers.
    return std::size_t(std::max(width, 0)) * std::size_t(std::max(channels, 1)) * 64 +
           (std::size_t{256} << 10);
}

bool EveryPixelGray(Image<unsigned char> const& image) {
    if (image.organization.colorChannels < 3) return false;
    IntRect const bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        unsigned char const* p = image.At(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, p += image.pixelStep) {
            if (p[0] != p[1] || p[0] != p[2]) return false;
        }
    }
    return true;
}

Image<unsigned char> GrayOf(Image<unsigned char> const& image) {
    bool const alpha = image.organization.hasAlpha;
    Image<unsigned char> gray(PixelOrganization(kColorSpaceGray, 1, alpha), image.Bounds());
    IntRect const bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        unsigned char const* p = image.At(bounds.left, y);
        unsigned char* g = gray.At(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, p += image.pixelStep) {
            *g++ = p[0];
            if (alpha) *g++ = p[image.pixelStep - 1];
        }
    }
    return gray;
}
