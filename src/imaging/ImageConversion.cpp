/*
 * Converts images to and from 8-bit samples. Overloads of ToByte and specialisations of FromByte
 * hold the arithmetic for each sample type, and the region functions apply them row by row. The
 * overloads without a rectangle pass on the intersection of the two bounds, and an empty rectangle
 * returns before any pixel address is formed.
 */
#include "imaging/ImageConversion.h"

#include <cstddef>

namespace ZkImageUtils {

namespace {

unsigned char ToByte(unsigned char v) {
    return v;
}
// Keeps the low 8 bits: samples above 32768 wrap rather than clamp.
unsigned char ToByte(unsigned short v) {
    // Adding 16384, half of 32768, rounds to nearest: 16384 becomes (4177920 + 16384) >> 15 = 128.
    // Even 65535 * 255 fits in a 32-bit int.
    return static_cast<unsigned char>((static_cast<int>(v) * 255 + 16384) >> 15);
}
// Clamping before the truncating conversion equals floor-then-clamp (and sends NaN to 0).
unsigned char ToByte(float v) {
    float const x = 255.0f * v + 0.5f;
    return static_cast<unsigned char>(
        static_cast<int>(!(x >= 0.0f) ? 0.0f : (x > 255.0f ? 255.0f : x)));
}

template <class T>
T FromByte(unsigned char v);
template <>
unsigned char FromByte<unsigned char>(unsigned char v) {
    return v;
}
template <>
unsigned short FromByte<unsigned short>(unsigned char v) {
    // Full scale maps exactly, 255 to 32768. A value of 128 gives 4194432 / 255 = 16448, which
    // ToByte turns back into 128.
    return static_cast<unsigned short>((v * 32768 + 128) / 255);
}
template <>
float FromByte<float>(unsigned char v) {
    return v / 255.0f;
}

}  // namespace

template <class T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& result, IntRect const& rect) {
    if (rect.IsEmpty()) return;
    // A row is converted as one unbroken run of samples, without consulting pixelStep, so padding
    // between pixels in either image would shift the samples after it.
    std::size_t const samples =
        static_cast<std::size_t>(rect.Width()) * source.organization.totalChannels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        T const* in = source.At(rect.left, y);
        unsigned char* out = result.At(rect.left, y);
        for (std::size_t i = 0; i < samples; ++i) out[i] = ToByte(in[i]);
    }
}

template <class T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& result) {
    CopyRegionToByte(source, result, source.Bounds().Intersection(result.Bounds()));
}

template <class T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& result, IntRect const& rect) {
    if (rect.IsEmpty()) return;
    // The count is the source's, so each result pixel needs room for as many samples. Unlike
    // CopyRegionToByte, this loop advances by each image's own pixelStep.
    int const channels = source.organization.totalChannels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        unsigned char const* in = source.At(rect.left, y);
        T* out = result.At(rect.left, y);
        for (int x = rect.left; x < rect.right;
             ++x, in += source.pixelStep, out += result.pixelStep) {
            for (int c = 0; c < channels; ++c) out[c] = FromByte<T>(in[c]);
        }
    }
}

template <class T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& result) {
    CopyFromByteImage(source, result, source.Bounds().Intersection(result.Bounds()));
}

// Emits both directions, with and without a rectangle, for one sample type; a new type also needs
// its ToByte overload and FromByte specialisation.
#define VELMO_INSTANTIATE_BYTE_CONVERSIONS(T)                                                \
    template void CopyRegionToByte(Image<T> const&, Image<unsigned char>&, IntRect const&);  \
    template void CopyRegionToByte(Image<T> const&, Image<unsigned char>&);                  \
    template void CopyFromByteImage(Image<unsigned char> const&, Image<T>&, IntRect const&); \
    template void CopyFromByteImage(Image<unsigned char> const&, Image<T>&);
VELMO_INSTANTIATE_BYTE_CONVERSIONS(unsigned char)
VELMO_INSTANTIATE_BYTE_CONVERSIONS(unsigned short)
VELMO_INSTANTIATE_BYTE_CONVERSIONS(float)
#undef VELMO_INSTANTIATE_BYTE_CONVERSIONS

}  // namespace ZkImageUtils
