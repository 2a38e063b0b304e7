/*
 * Writes constant or patterned values into images and scales 8-bit colours. ForEachPixel does the
 * walking, and each fill passes it a small function that touches either the colours or the alpha
 * of a pixel, leaving the other alone. Rectangles are not clipped, so callers must keep them
 * inside the image; the overloads without one use the image's own bounds.
 */
#include "imaging/ImageFills.h"

#include <algorithm>
#include <array>
#include <type_traits>

#include "imaging/NumericHelpers.h"

namespace ZkImageUtils {

namespace {

// The value of a full sample: 16-bit samples peak at 32768, not 65535, and the remaining types,
// such as float, at 1.
template <class T>
constexpr T FullScale() {
    if constexpr (std::is_same_v<T, unsigned char>) return 255;
    if constexpr (std::is_same_v<T, unsigned short>) return 32768;
    return 1;
}

// The three pattern colours A, B and C, each as many samples as the layout
// has colours.
template <class T>
std::array<std::array<T, Pixel<T>::kMaxSamples>, 3> PatternColours(
    PixelOrganization const& layout) {
    T const f = FullScale<T>();
    switch (layout.colorSpace) {
        case kColorSpaceRGB:
            return {{{f, 0, f}, {0, f, 0}, {0, 0, 0}}};
        case kColorSpaceCMYK:
            return {{{f, 0, f, f}, {0, f, 0, f}, {0, 0, 0, 0}}};
        default: {
            // The braces zero all three patterns, which leaves C at zero while A and B are filled.
            // The fill covers kMaxSamples, more than a layout may use, but the caller copies only
            // colorChannels of them.
            std::array<std::array<T, Pixel<T>::kMaxSamples>, 3> patterns{};
            patterns[0].fill(f);
            patterns[1].fill(f);
            return patterns;
        }
    }
}

// Applies f to the first sample of every pixel of rect, with its coordinates.
template <class T, class F>
void ForEachPixel(Image<T>& image, IntRect const& rect, F f) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* pixel = image.At(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, pixel += image.pixelStep) f(pixel, x, y);
    }
}

}  // namespace

// Paints just the pixels whose alpha is 0 and leaves that alpha at 0, so a second call paints the
// same pixels again with the same colours. An image without alpha is left alone.
template <class T>
void CheckerboardInTransparentAreas(Image<T>& image) {
    PixelOrganization const& layout = image.organization;
    if (!layout.hasAlpha) return;
    auto const patterns = PatternColours<T>(layout);
    int const alpha = layout.AlphaIndex();
    int const colour = layout.ColorIndex(0);
    ForEachPixel(image, image.Bounds(), [&](T* pixel, int x, int y) {
        if (pixel[alpha] != 0) return;
        // Cells are 3 pixels wide and 5 high, and follow absolute coordinates, so views of one
        // image agree on the pattern.
        bool const p = Positive_iMod(x, 6) < 3;
        bool const q = Positive_iMod(y, 10) < 5;
        // Cells where p and q differ take C; the others take A when both hold and B when neither
        // does. So (1, 2) gets A, (4, 2) gets C and (4, 7) gets B.
        auto const& pattern = patterns[p != q ? 2 : (p ? 0 : 1)];
        std::copy_n(pattern.begin(), layout.colorChannels, pixel + colour);
    });
}

// The layout is not checked for an alpha sample, so the image must have one.
template <class T>
void FillOpacity(Image<T>& image, T value, IntRect const& rect) {
    int const alpha = image.organization.AlphaIndex();
    ForEachPixel(image, rect, [&](T* pixel, int, int) { pixel[alpha] = value; });
}

template <class T>
void FillOpacity(Image<T>& image, T value) {
    FillOpacity(image, value, image.Bounds());
}

template <class T>
void FillColors(Image<T>& image, Pixel<T> const& colour, IntRect const& rect) {
    // The same index addresses both the colour and the image, so the colour must be laid out as
    // the image is. Alpha is not copied.
    int const first = image.organization.ColorIndex(0);
    int const count = image.organization.colorChannels;
    ForEachPixel(image, rect, [&](T* pixel, int, int) {
        std::copy_n(colour.values + first, count, pixel + first);
    });
}

template <class T>
void FillColors(Image<T>& image, Pixel<T> const& colour) {
    FillColors(image, colour, image.Bounds());
}

void Brighten(Image<unsigned char>& image, double factor) {
    int const colours = image.organization.colorChannels;
    ForEachPixel(image, image.Bounds(), [&](unsigned char* pixel, int, int) {
        for (int k = 0; k < colours; ++k) {
            double const p = pixel[k] * factor;
            // Limiting comes before the cast because converting an out-of-range double to a byte
            // is undefined. 200 * 1.5 is held to 255, a negative factor gives 0, and 101 * 0.5 =
            // 50.5 is truncated to 50.
            pixel[k] = static_cast<unsigned char>(p > 255.0 ? 255.0 : (p < 0.0 ? 0.0 : p));
        }
    });
}

// The sets differ by function: the checkerboard exists for three sample types, FillOpacity for
// 16-bit and float, FillColors for 8-bit and 16-bit.
template void CheckerboardInTransparentAreas(Image<unsigned char>&);
template void CheckerboardInTransparentAreas(Image<unsigned short>&);
template void CheckerboardInTransparentAreas(Image<float>&);
template void FillOpacity(Image<unsigned short>&, unsigned short, IntRect const&);
template void FillOpacity(Image<unsigned short>&, unsigned short);
template void FillOpacity(Image<float>&, float, IntRect const&);
template void FillOpacity(Image<float>&, float);
template void FillColors(Image<unsigned char>&, Pixel<unsigned char> const&, IntRect const&);
template void FillColors(Image<unsigned char>&, Pixel<unsigned char> const&);
template void FillColors(Image<unsigned short>&, Pixel<unsigned short> const&, IntRect const&);
template void FillColors(Image<unsigned short>&, Pixel<unsigned short> const&);

}  // namespace ZkImageUtils
