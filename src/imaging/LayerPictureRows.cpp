#include "imaging/LayerPictureRows.h"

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
