/*
 * Copies samples between images of one type, moves content within an image and makes a gray
 * version. The copies work on the part common to the images and advance each by its own pixel
 * step, so the layouts may differ. The two opacity functions only choose channel indices and leave
 * the work to CopyArbitraryChannel. QuickRGBToGray alone allocates an image, and it passes
 * ownership to the caller.
 */
#include "imaging/ImageCopying.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ZkImageUtils {

template <class T>
void CopyRegion(Image<T> const& source, Image<T>& result, IntRect const& rect) {
    IntRect const r = rect.Intersection(source.Bounds()).Intersection(result.Bounds());
    if (r.IsEmpty()) return;
    // All the source's samples are copied, alpha included, so the result's pixels must hold at
    // least that many.
    int const channels = source.organization.totalChannels;
    for (int y = r.top; y < r.bottom; ++y) {
        T const* in = source.At(r.left, y);
        T* out = result.At(r.left, y);
        for (int x = r.left; x < r.right; ++x, in += source.pixelStep, out += result.pixelStep) {
            std::copy_n(in, channels, out);
        }
    }
}

template <class T>
void CopyArbitraryChannel(Image<T> const& source, int sourceChannel, Image<T>& result,
                          int resultChannel) {
    IntRect const r = source.Bounds().Intersection(result.Bounds());
    if (r.IsEmpty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        T const* in = source.At(r.left, y) + sourceChannel;
        T* out = result.At(r.left, y) + resultChannel;
        for (int x = r.left; x < r.right; ++x, in += source.pixelStep, out += result.pixelStep) {
            *out = *in;
        }
    }
}

template <class T>
void CopyOpacityChannel(Image<T> const& source, Image<T>& result) {
    CopyArbitraryChannel(source, source.organization.colorChannels, result,
                         result.organization.colorChannels);
}

template <class T>
void CopyImage1ToOpacity(SingleChannelImage<T> const& mask, Image<T>& result) {
    // The mask's outsideValue plays no part: where the mask does not reach, the result's alpha
    // stays as it was.
    CopyArbitraryChannel<T>(mask, 0, result, result.organization.AlphaIndex());
}

template <class T>
void ShiftImageData(Image<T>& image, Vector2<int> const& offset) {
    IntRect const& bounds = image.Bounds();
    // r is where the moved content lands. With columns 0 to 10 (right edge excluded) and offset.x
    // = 3 it spans 3 to 10, filled from columns 0 to 7.
    IntRect const r = bounds.OffsetEx(offset).Intersection(bounds);
    // An unchanged rectangle means there is nothing to move; an empty one means the content would
    // leave the image entirely, and the pixels then stay as they are.
    if (r == bounds || r.IsEmpty()) return;
    // Rows are taken in the order that never reads a row already overwritten;
    // the buffer makes the move within one row safe.
    std::size_t const bytes = static_cast<std::size_t>(r.Width()) * image.buffer.pixelBytes;
    std::vector<unsigned char> row(bytes);
    auto move = [&](int y) {
        std::memcpy(row.data(), image.At(r.left - offset.x, y - offset.y), bytes);
        std::memcpy(image.At(r.left, y), row.data(), bytes);
    };
    // Content moving up reads from rows below, so the top row goes first; content moving down
    // needs the reverse. With offset.y = 2 and rows 0 to 9, row 9 is filled from row 7 before row
    // 7 is itself overwritten.
    if (offset.y < 1) {
        for (int y = r.top; y < r.bottom; ++y) move(y);
    } else {
        for (int y = r.bottom - 1; y >= r.top; --y) move(y);
    }
}

Image<unsigned char>* QuickRGBToGray(Image<unsigned char> const& source) {
    PixelOrganization const& from = source.organization;
    PixelOrganization const gray(kColorSpaceGray, 1, from.hasAlpha, 1, 1);
    auto result = std::make_unique<Image<unsigned char>>(gray, source.Bounds());
    IntRect const& b = source.Bounds();
    // Three consecutive colour samples are read from here without a check, so the source must have
    // at least three.
    int const colour = from.ColorIndex(0);
    for (int y = b.top; y < b.bottom; ++y) {
        unsigned char const* in = source.At(b.left, y);
        unsigned char* out = result->At(b.left, y);
        for (int x = b.left; x < b.right; ++x, in += source.pixelStep, out += result->pixelStep) {
            // Adding 0.5 before the truncating cast rounds to nearest: 10, 20 and 23 give 17.67 +
            // 0.5, stored as 18. White reaches 255.5, which the clamp brings to 255.
            double const g = (in[colour] + in[colour + 1] + in[colour + 2]) / 3.0 + 0.5;
            out[0] = static_cast<unsigned char>(std::clamp(g, 0.0, 255.0));
            if (from.hasAlpha) out[gray.AlphaIndex()] = in[from.AlphaIndex()];
        }
    }
    return result.release();
}

// Instantiates the whole set for one sample type. Float images get just CopyArbitraryChannel, on
// its own line after the macro.
#define VELMO_INSTANTIATE_COPIES(T)                                             \
    template void CopyRegion(Image<T> const&, Image<T>&, IntRect const&);       \
    template void CopyArbitraryChannel(Image<T> const&, int, Image<T>&, int);   \
    template void CopyOpacityChannel(Image<T> const&, Image<T>&);               \
    template void CopyImage1ToOpacity(SingleChannelImage<T> const&, Image<T>&); \
    template void ShiftImageData(Image<T>&, Vector2<int> const&);
VELMO_INSTANTIATE_COPIES(unsigned char)
VELMO_INSTANTIATE_COPIES(unsigned short)
#undef VELMO_INSTANTIATE_COPIES
template void CopyArbitraryChannel(Image<float> const&, int, Image<float>&, int);

}  // namespace ZkImageUtils
