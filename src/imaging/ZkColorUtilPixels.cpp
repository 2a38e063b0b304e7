/*
 * Edits the colour or alpha of one pixel at a time, in integers for 8-bit and 16-bit samples and
 * in double for inversion and contrast, and instantiates the templates for the sample types
 * callers can link.
 */
#include <cmath>
#include <cstdint>

#include "imaging/ZkColorUtil.h"

namespace ZkColorUtil {

namespace {

// Full scale of an 8-bit or 16-bit sample.
template <class T>
constexpr std::int64_t kFullScale = sizeof(T) == 1 ? 255 : 32768;

// How many colour channels a darkening scales: Lab keeps its colour and
// changes lightness only.
int DarkenedChannels(PixelOrganization const& layout) {
    // The minimum keeps the loop in DarkenFramebuffer within the pixel's own channels when a
    // layout has fewer than its colour space usually has.
    switch (layout.colorSpace) {
        case kColorSpaceRGB:
            return std::min(3, layout.colorChannels);
        case kColorSpaceCMYK:
            return std::min(4, layout.colorChannels);
        case kColorSpaceLab:
        case kColorSpaceGray:
            return std::min(1, layout.colorChannels);
        default:
            return layout.colorChannels;
    }
}

}  // namespace

template <class T>
void ForceOpaque(Pixel<T>& pixel) {
    if (pixel.organization.hasAlpha) pixel.Alpha() = static_cast<T>(kFullScale<T>);
}

// With 8-bit samples and a factor of 0.5, f is 128 and a value of 200 becomes 200 * 128 / 255 =
// 100, the division dropping the remainder. A factor of 1 makes f the full scale, which leaves the
// values exactly as they were.
template <class T>
void DarkenFramebuffer(Pixel<T>& pixel, double factor) {
    // CMYK inks move toward a stored black of all zeros, which is the same scaling.
    auto const f = static_cast<std::int64_t>(std::floor(kFullScale<T> * factor + 0.5));
    int const count = DarkenedChannels(pixel.organization);
    for (int k = 0; k < count; ++k) {
        T& value = pixel.Color(k);
        value = static_cast<T>(value * f / kFullScale<T>);
    }
}

template <class T>
void GrayFramebuffer(Pixel<T>&, T) {}

template <class T>
void ConvertColor(Pixel<T> const&, Pixel<T>&) {}

template void ForceOpaque<unsigned char>(Pixel<unsigned char>&);
template void ForceOpaque<unsigned short>(Pixel<unsigned short>&);
template void DarkenFramebuffer<unsigned char>(Pixel<unsigned char>&, double);
template void DarkenFramebuffer<unsigned short>(Pixel<unsigned short>&, double);
template void GrayFramebuffer<unsigned char>(Pixel<unsigned char>&, unsigned char);
template void GrayFramebuffer<unsigned short>(Pixel<unsigned short>&, unsigned short);
template void ConvertColor<double>(Pixel<double> const&, Pixel<double>&);
template void ConvertColor<unsigned char>(Pixel<unsigned char> const&, Pixel<unsigned char>&);

void InvertPixel(Pixel<double> const& in, Pixel<double>& out) {
    // The three channels are read before the first is written, so in and out may be the same
    // pixel.
    double const colour[3] = {in.Color(0), in.Color(1), in.Color(2)};
    for (int k = 0; k < 3; ++k) out.Color(k) = 255 - colour[k];
}

void NoticeableContrast(Pixel<double> const& in, Pixel<double>& out) {
    double const luma = 0.299 * in.Color(0) + 0.587 * in.Color(1) + 0.114 * in.Color(2);
    // Pure green at 255 has a luma of about 149.7 and gets black, pure red about 76.2 and gets
    // white.
    double const value = luma > 127 ? 0.0 : 255.0;
    for (int k = 0; k < 3; ++k) out.Color(k) = value;
}

}  // namespace ZkColorUtil
