/*
 * Sample-by-sample arithmetic on images, carried out row by row in floating point and converted
 * back to the sample type. LerpColors walks three images in step, each with its own pixel step, so
 * their layouts may pad pixels differently. The two scalar functions share ForEachSample, which
 * rewrites a one-channel image in place.
 */
#include "imaging/ImageArithmetic.h"

namespace ZkImageUtils {

namespace {

// Applies f to every sample of a one-channel image.
template <class T, class F>
void ForEachSample(SingleChannelImage<T>& image, F f) {
    IntRect const& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        T* sample = image.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, sample += image.pixelStep) *sample = f(*sample);
    }
}

}  // namespace

template <class Real, class T>
void LerpColors(Real t, Image<T> const& first, Image<T> const& second, Image<T>& result) {
    IntRect const& b = first.Bounds();
    int const colours = first.organization.colorChannels;
    for (int y = b.top; y < b.bottom; ++y) {
        T const* a = first.At(b.left, y);
        T const* c = second.At(b.left, y);
        T* out = result.At(b.left, y);
        for (int x = b.left; x < b.right;
             ++x, a += first.pixelStep, c += second.pixelStep, out += result.pixelStep) {
            for (int k = 0; k < colours; ++k) {
                // The difference is signed and its scaled value is truncated toward zero, so a
                // step lands nearer to a. With t = 0.5, going from 10 to 13 gives 10 + 1 = 11,
                // while going from 13 to 10 gives 13 - 1 = 12.
                out[k] = static_cast<T>(a[k] + static_cast<int>((c[k] - a[k]) * t));
            }
        }
    }
}

template <class T>
void ImageScalarAdd(SingleChannelImage<T>& image, double value) {
    ForEachSample(image, [value](T v) { return static_cast<T>(v + value); });
}

template <class T>
void ImageScalarMultiply(SingleChannelImage<T>& image, double value) {
    ForEachSample(image, [value](T v) { return static_cast<T>(v * value); });
}

// The templates are defined here and not in the header, so another sample type needs its own line
// below to link.
template void LerpColors(double, Image<unsigned char> const&, Image<unsigned char> const&,
                         Image<unsigned char>&);
template void LerpColors(double, Image<unsigned short> const&, Image<unsigned short> const&,
                         Image<unsigned short>&);
template void ImageScalarAdd(SingleChannelImage<float>&, double);
template void ImageScalarAdd(SingleChannelImage<double>&, double);
template void ImageScalarMultiply(SingleChannelImage<float>&, double);
template void ImageScalarMultiply(SingleChannelImage<double>&, double);

}  // namespace ZkImageUtils
