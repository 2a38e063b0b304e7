/*
 * Picks the decoding size of a layer picture, and finds and converts colour pictures that hold
 * only gray. The image test applies the row test until a coloured pixel turns up. The conversion
 * checks nothing itself, so it loses colour unless that test passed first.
 */
#include "imaging/LayerPictureRows.h"

QSize LayerPictureDecodedSize(LayerPictureShape const& shape, int atLeastWidth, int atLeastHeight) {
    if (!shape.reducible) return {shape.width, shape.height};
    // Rounds up, in 64 bits so the product cannot overflow: 1001 at 5 eighths gives (5005 + 7) / 8
    // = 626.
    auto const scaled = [](int side, int eighths) { return int((qint64{side} * eighths + 7) / 8); };
    for (int eighths = 1; eighths <= kReducedEighthsAtMost; ++eighths) {
        if (scaled(shape.width, eighths) >= atLeastWidth &&
            scaled(shape.height, eighths) >= atLeastHeight) {
            return {scaled(shape.width, eighths), scaled(shape.height, eighths)};
        }
    }
    // Reached when even 5 eighths falls short on one side: 1000 wide gives 625, too few for 700.
    return {shape.width, shape.height};
}

bool EveryPixelGray(unsigned char const* row, int width, PixelOrganization const& layout) {
    if (layout.colorChannels < 3) return false;
    for (int x = 0; x < width; ++x, row += layout.totalChannels) {
        if (row[0] != row[1] || row[0] != row[2]) return false;
    }
    return true;
}

bool EveryPixelGray(Image<unsigned char> const& image) {
    IntRect const bounds = image.Bounds();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        if (!EveryPixelGray(image.At(bounds.left, y), bounds.Width(), image.organization)) {
            return false;
        }
    }
    // With no rows the loop checks nothing, so the layout alone decides.
    return image.organization.colorChannels >= 3;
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
            // Alpha is the pixel's last sample, index 3 at a step of 4.
            if (alpha) *g++ = p[image.pixelStep - 1];
        }
    }
    return gray;
}
