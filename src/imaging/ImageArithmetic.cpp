#include "imaging/ImageArithmetic.h"

#include "imaging/PixelWalk.h"

namespace ZkImageUtils {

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
                out[k] = static_cast<T>(a[k] + static_cast<int>((c[k] - a[k]) * t));
            }
        }
    }
}

template <class T>
void ImageScalarAdd(SingleChannelImage<T>& image, double value) {
    ForEachPixel<T>(image, image.Bounds(),
                    [value](T* v, int, int) { *v = static_cast<T>(*v + value); });
}

template <class T>
void ImageScalarMultiply(SingleChannelImage<T>& image, double value) {
    ForEachPixel<T>(image, image.Bounds(),
                    [value](T* v, int, int) { *v = static_cast<T>(*v * value); });
}

template void LerpColors(double, Image<unsigned char> const&, Image<unsigned char> const&,
                         Image<unsigned char>&);
template void LerpColors(double, Image<unsigned short> const&, Image<unsigned short> const&,
                         Image<unsigned short>&);
template void ImageScalarAdd(SingleChannelImage<float>&, double);
template void ImageScalarAdd(SingleChannelImage<double>&, double);
template void ImageScalarMultiply(SingleChannelImage<float>&, double);
template void ImageScalarMultiply(SingleChannelImage<double>&, double);

}  // namespace ZkImageUtils
