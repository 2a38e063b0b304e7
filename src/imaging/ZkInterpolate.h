#pragma once

#include <cmath>
#include <type_traits>

#include "imaging/Image.h"
#include "imaging/Pixel.h"
#include "imaging/Vector2.h"

// Bilinear samplers that read an image at a real-valued point in its absolute
// coordinates; pixel (px, py) sits at the integer point (px, py). Integer
// results are truncated toward zero, never rounded or clamped. The images must
// not be empty. Stateless: any number of threads may sample one image at once.
namespace ZkInterpolate {

namespace detail {

// The four neighbours of a point and their weights, in the order
// (fx, fy), (fx, fy + 1), (fx + 1, fy), (fx + 1, fy + 1).
struct Neighbours {
    int fx;
    int fy;
    double weight[4];

    static constexpr int kDx[4] = {0, 0, 1, 1};
    static constexpr int kDy[4] = {0, 1, 0, 1};

    explicit Neighbours(double x, double y) {
        double const floorX = std::floor(x);
        double const floorY = std::floor(y);
        fx = static_cast<int>(floorX);
        fy = static_cast<int>(floorY);
        double const u = x - floorX;
        double const v = y - floorY;
        weight[0] = (1 - u) * (1 - v);
        weight[1] = (1 - u) * v;
        weight[2] = u * (1 - v);
        weight[3] = u * v;
    }
};

inline bool Inside(IntRect const& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

template <class T>
T ToSample(double v) {
    return static_cast<T>(v);
}

}  // namespace detail

// Plain bilinear sampling of every channel; the point is held inside the
// image, so points beyond it take the nearest edge pixels.
template <class ImageT, class PixelT, class Coord>
void InterpolatePremultiplied(Image<ImageT> const& image, Vector2<Coord> const& point,
                              Pixel<PixelT>& pixel) {
    static_assert(std::is_same_v<ImageT, PixelT>);
    IntRect const& b = image.Bounds();
    double const y = point.y < b.top ? b.top : std::fmin(point.y, b.bottom - 0.01);
    double const x = point.x < b.left ? b.left : std::fmin(point.x, b.right - 0.01);
    detail::Neighbours const n(x, y);
    ImageT const* samples[4];
    for (int k = 0; k < 4; ++k) {
        int const px = n.fx + detail::Neighbours::kDx[k];
        int const py = n.fy + detail::Neighbours::kDy[k];
        samples[k] =
            image.At(px < b.right - 1 ? px : b.right - 1, py < b.bottom - 1 ? py : b.bottom - 1);
    }
    for (int c = 0; c < image.organization.totalChannels; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) sum += n.weight[k] * samples[k][c];
        pixel.values[c] = detail::ToSample<PixelT>(sum);
    }
}

// Alpha-weighted bilinear sampling: neighbours beyond the image count as
// transparent, colour is averaged over the covered neighbours by coverage, and
// alpha fades towards the edges. Where no neighbour covers the point, alpha
// becomes 0 and the colour channels keep what they held. Alpha is the sample
// at index colorChannels. Images without alpha are sampled premultiplied.
template <class ImageT, class PixelT, class Coord>
void Interpolate(Image<ImageT> const& image, Vector2<Coord> const& point, Pixel<PixelT>& pixel) {
    static_assert(std::is_same_v<ImageT, PixelT>);
    if (!image.organization.hasAlpha) {
        InterpolatePremultiplied(image, point, pixel);
        return;
    }
    IntRect const& b = image.Bounds();
    int const alpha = image.organization.colorChannels;
    detail::Neighbours const n(point.x, point.y);
    ImageT const* samples[4];
    double a = 0;
    for (int k = 0; k < 4; ++k) {
        int const px = n.fx + detail::Neighbours::kDx[k];
        int const py = n.fy + detail::Neighbours::kDy[k];
        samples[k] = detail::Inside(b, px, py) ? image.At(px, py) : nullptr;
        if (samples[k]) a += n.weight[k] * samples[k][alpha];
    }
    pixel.values[alpha] = detail::ToSample<PixelT>(a);
    if (a == 0) return;
    for (int c = 0; c < alpha; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k) {
            if (samples[k]) sum += n.weight[k] * samples[k][alpha] / a * samples[k][c];
        }
        pixel.values[c] = detail::ToSample<PixelT>(sum);
    }
}

// Bilinear sampling of a mask; neighbours beyond its bounds read its outside
// value. Four equal neighbours give their value exactly.
template <class T, class Coord>
T Interpolate(SingleChannelImage<T> const& image, Vector2<Coord> const& point) {
    IntRect const& b = image.Bounds();
    detail::Neighbours const n(point.x, point.y);
    T samples[4];
    for (int k = 0; k < 4; ++k) {
        int const px = n.fx + detail::Neighbours::kDx[k];
        int const py = n.fy + detail::Neighbours::kDy[k];
        samples[k] = detail::Inside(b, px, py) ? *image.At(px, py) : image.outsideValue;
    }
    if (samples[0] == samples[1] && samples[0] == samples[2] && samples[0] == samples[3]) {
        return samples[0];
    }
    double sum = 0;
    for (int k = 0; k < 4; ++k) sum += n.weight[k] * samples[k];
    return detail::ToSample<T>(sum);
}

}  // namespace ZkInterpolate
