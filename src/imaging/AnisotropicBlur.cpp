/*
 * Averages each pixel with two interpolated points beside it along the local edge, writing the
 * result back into the image being read. The mask form takes its gradient from the mask itself, so
 * earlier results steer later pixels; the image form takes it from a separate guide and skips
 * pixels whose edge is too weak. Both depend on the row by row, left to right walk.
 */
#include "imaging/AnisotropicBlur.h"

#include <cmath>
#include <type_traits>

#include "imaging/PixelIterators.h"
#include "imaging/Vector2.h"
#include "imaging/ZkInterpolate.h"

namespace ZkImageUtils {

namespace {

// The two points one unit along the edge either side of (x, y), for the unit
// gradient direction (gx, gy).
struct EdgePoints {
    Vector2<double> p1;
    Vector2<double> p2;

    // The gradient turned a quarter either way: at (5, 5) with gradient (1, 0), a vertical edge,
    // the points are (5, 4) and (5, 6).
    EdgePoints(int x, int y, double gx, double gy) : p1(x + gy, y - gx), p2(x - gy, y + gx) {}
};

bool Inner(IntRect const& inner, int x, int y) {
    return x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom;
}

// √2 times the full scale of T: the longest gradient of the guide that still
// counts as a plain edge for an image of T.
template <class T>
constexpr float kStrengthScale = std::is_same_v<T, unsigned char> ? 360.62445f : 46340.95f;

}  // namespace

template <class T>
void AnisotropicBlur(SingleChannelImage<T>& image, double, AbortTester& tester,
                     ProgressRange& progress) {
    IntRect const inner = image.Bounds().Expanded(-1);
    // Declared outside the loop so that a ring pixel finds the last direction here; the very first
    // pixel finds (0, 0), which becomes (1, 0).
    double gx = 0, gy = 0;
    RectIteratorLeftToRightTopToBottom it;
    for (it.Start(image.Bounds(), &progress, 0, 1); it.Iterating(); it++) {
        if (it.AtRowStart()) tester.TestThrow();
        int const x = it.x, y = it.y;
        if (Inner(inner, x, y)) {
            // The left and upper neighbours are already smoothed, the right and lower ones not
            // yet.
            gx = static_cast<double>(*image.At(x + 1, y)) - *image.At(x - 1, y);
            gy = static_cast<double>(*image.At(x, y + 1)) - *image.At(x, y - 1);
        }
        // Ring pixels divide the direction left by the pixel before them again.
        Vector2<double> const direction = MaskEdgeDirection<T>(gx, gy);
        gx = direction.x;
        gy = direction.y;
        EdgePoints const e(x, y, gx, gy);
        double const s1 = ZkInterpolate::Interpolate(image, e.p1);
        double const s2 = ZkInterpolate::Interpolate(image, e.p2);
        // Both points are read before this pixel is overwritten. The mean is cut, not rounded: 10,
        // 11 and 11 give 10.
        T* const s0 = image.At(x, y);
        *s0 = static_cast<T>((s1 + *s0 + s2) / 3);
    }
}

template <class T>
void AnisotropicBlur(Image<T>& image, SingleChannelImage<unsigned short>& guide, double threshold,
                     AbortTester& tester, ProgressRange& progress) {
    IntRect const inner = image.Bounds().Expanded(-1);
    int const channels = image.organization.totalChannels;
    Pixel<T> p1(image.organization);
    Pixel<T> p2(image.organization);
    RectIteratorLeftToRightTopToBottom it;
    for (it.Start(image.Bounds(), &progress, 0, 1); it.Iterating(); it++) {
        if (it.AtRowStart()) tester.TestThrow();
        int const x = it.x, y = it.y;
        float strength = 0;
        double gx = 0, gy = 0;
        if (Inner(inner, x, y)) {
            // The guide is not written, so the strength of an edge does not depend on the pixels
            // already walked.
            gx = static_cast<double>(*guide.At(x + 1, y)) - *guide.At(x - 1, y);
            gy = static_cast<double>(*guide.At(x, y + 1)) - *guide.At(x, y - 1);
            float const fx = static_cast<float>(gx), fy = static_cast<float>(gy);
            // The scale follows the image's type, not the guide's: for 8-bit images a gradient of
            // (108, 144) has length 180 and strength of about 0.5.
            strength = std::fmin(std::sqrt(fx * fx + fy * fy) / kStrengthScale<T>, 1.0f);
        }
        // As strength ends at 1, a threshold of 1 changes nothing; one of 0 still spares flat and
        // ring pixels.
        if (strength <= threshold) continue;
        double const o = std::sqrt(gx * gx + gy * gy);
        // A zero gradient comes this far only under a negative threshold; the fixed direction then
        // avoids dividing by zero.
        EdgePoints const e = o < 1e-10 ? EdgePoints(x, y, 1, 0) : EdgePoints(x, y, gx / o, gy / o);
        ZkInterpolate::InterpolatePremultiplied(image, e.p1, p1);
        ZkInterpolate::InterpolatePremultiplied(image, e.p2, p2);
        T* const sample = image.At(x, y);
        for (int k = 0; k < channels; ++k) {
            // Summed as unsigned, since three 16-bit samples can reach 196605; the division rounds
            // down.
            sample[k] = static_cast<T>(
                (static_cast<unsigned>(p1.values[k]) + sample[k] + p2.values[k]) / 3u);
        }
    }
}

// The templates are defined in this file, so a further sample type needs its own lines here to
// link.
template void AnisotropicBlur<unsigned char>(SingleChannelImage<unsigned char>&, double,
                                             AbortTester&, ProgressRange&);
template void AnisotropicBlur<unsigned short>(SingleChannelImage<unsigned short>&, double,
                                              AbortTester&, ProgressRange&);
template void AnisotropicBlur<unsigned char>(Image<unsigned char>&,
                                             SingleChannelImage<unsigned short>&, double,
                                             AbortTester&, ProgressRange&);
template void AnisotropicBlur<unsigned short>(Image<unsigned short>&,
                                              SingleChannelImage<unsigned short>&, double,
                                              AbortTester&, ProgressRange&);

}  // namespace ZkImageUtils
