/*
 * Multiplies a pixel by a filter colour and, on request, scales the product back to the brightness
 * the pixel had. The gain needed is compared with a limit; within it the product is simply scaled,
 * beyond it the filter is first blended back towards the unfiltered pixel.
 */
#include "effects/ColorFilterWithPreserveBrightness.h"

#include <algorithm>

namespace {

float Brightness(Pixel<float> const& p) {
    switch (p.organization.colorSpace) {
        case kColorSpaceRGB:
            return 0.299f * p.Color(0) + 0.587f * p.Color(1) + 0.114f * p.Color(2);
        case kColorSpaceHSB:
            return p.Color(2);
        case kColorSpaceCMYK:
            return (0.299f * p.Color(0) + 0.587f * p.Color(1) + 0.114f * p.Color(2)) * p.Color(3);
        case kColorSpaceLab:
            return p.Color(0);
        case kColorSpaceGray:
        case kColorSpaceMono:
            return p.values[0];
        default:
            return 0.0f;
    }
}

float Unit(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The colour channels both pixels have.
int SharedColors(Pixel<float> const& filter, Pixel<float> const& pixel) {
    return std::min(filter.organization.colorChannels, pixel.organization.colorChannels);
}

void Multiply(Pixel<float> const& filter, Pixel<float>& pixel) {
    for (int i = 0; i < SharedColors(filter, pixel); ++i) pixel.Color(i) *= filter.Color(i);
}

}  // namespace

template <>
void ColorFilterWithPreserveBrightness<float>(Pixel<float> const& filter, bool preserve,
                                              Pixel<float>& scratch, Pixel<float>& pixel) {
    // A gray pixel holds nothing but its brightness.
    if (!preserve || pixel.organization.colorChannels < 3) {
        // With preserve set, a gray pixel stays as it is.
        if (!preserve) Multiply(filter, pixel);
        return;
    }
    for (int k = 0; k < 3; ++k) scratch.Color(k) = filter.Color(k) * pixel.Color(k);
    float const brightest = std::max({scratch.Color(0), scratch.Color(1), scratch.Color(2)});
    // Keeps the brightest product from passing 1: a brightest of 0.8 allows a gain of 1.25, and
    // 2/3 or less allows 1.5.
    float const limit = brightest > 0.6666667f ? 1.0f / brightest : 1.5f;
    float const g = Brightness(pixel);
    float const m = Brightness(scratch);
    float const gain = g / std::max(0.001f, m);
    if (gain <= limit) {
        for (int k = 0; k < 3; ++k) pixel.Color(k) = Unit(gain * scratch.Color(k));
    } else if (g - m > 0.001f) {
        // The weakest filter whose colour the limited gain brings back to g.
        double t = 1.0 - static_cast<double>((g * (-1.0f / limit + 1.0f)) / (g - m));
        // t is the share of the unfiltered pixel. With g 0.6, m 0.2 and limit 1.5 it is 0.5; the
        // mix then has brightness 0.4, and 1.5 times that is 0.6 again.
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        for (int i = 0; i < SharedColors(filter, pixel); ++i) {
            float& v = pixel.Color(i);
            float const q = v * filter.Color(i);
            v = q + static_cast<float>((v - q) * t);
        }
        for (int k = 0; k < 3; ++k) pixel.Color(k) = Unit(limit * pixel.Color(k));
    } else {
        // Reached in near-black pixels, such as g 0.0018 and m 0.001, where g - m is too small to
        // divide by.
        Multiply(filter, pixel);
    }
}
