/*
 * Sharpens an image by blurring a copy of it in place and then mixing each pixel of the source
 * with its blur. The result image is both input and output of the mix: it holds the blur until a
 * pixel is written, so the blur must finish first and each pixel may be mixed only once. The mix
 * works either channel by channel or on one brightness value per pixel, whose change then scales
 * the channels. Both ways share the same soft threshold, and rows do not depend on each other, so
 * they can be spread over threads.
 */
#include "imaging/UnsharpMask.h"

#include <algorithm>
#include <cmath>

#include "imaging/GaussianBlur.h"
#include "imaging/ParallelFor.h"
#include "imaging/RowWalkProgress.h"

namespace ZkImageUtils {

namespace {

// Half the width of the soft band around the threshold, and its full width.
constexpr double kSoftness = 50.0 / 255.0;
constexpr double kSoftBand = 100.0 / 255.0;

// How much of the sharpening a difference gets: 0 well below the threshold, 1
// well above it, a smoothstep between (0.5 at the threshold itself).
double ThresholdWeight(float difference, double threshold) {
    // The sign is dropped, so brighter and darker differences weigh the same. With a threshold of
    // 0.3, a difference of 0.4 gives t = 0.1, u = 0.755 and a weight of about 0.85.
    double const t = std::fabs(difference) - threshold;
    if (t < -kSoftness) return 0.0;
    if (t > kSoftness) return 1.0;
    double const u = (t + kSoftness) / kSoftBand;
    return u * u * (3.0 - 2.0 * u);
}

// The value v moved towards its unsharp-mask value against the blurred value,
// as far as the threshold weight allows.
float Sharpened(float v, float blurred, double amount, double threshold) {
    float const difference = v - blurred;
    double const weight = ThresholdWeight(difference, threshold);
    // With v = 0.6, blurred = 0.5, amount = 2 and a threshold of 0.1, sharp is 0.8 and the weight
    // 0.5, so about 0.7 is returned. Nothing is clamped: values may leave the range of the input.
    float const sharp = static_cast<float>(v + difference * amount);
    return v + static_cast<float>(weight * (sharp - v));
}

// The colour channels that carry a colour space's brightness in brightness mode.
struct BrightnessChannels {
    int first = 0;
    int count = 0;
};

// Channels outside the returned range are not written in brightness mode, so the result keeps its
// blurred values there. An unlisted colour space gets a count of 0 and no channel is written.
BrightnessChannels WrittenChannels(PixelOrganization const& layout) {
    int const first = layout.ColorIndex(0);
    switch (layout.colorSpace) {
        case kColorSpaceRGB:
            return {first, 3};
        case kColorSpaceHSB:
            return {first + 2, 1};
        case kColorSpaceCMYK:
            return {first, 4};
        case kColorSpaceLab:
        case kColorSpaceGray:
        case kColorSpaceMono:
            return {first, 1};
        default:
            return {};
    }
}

// Rec. 601 luma for RGB (and CMY scaled by K), the B of HSB, the L of Lab, the
// gray value; 0 for other colour spaces.
template <class T>
float Brightness(T const* pixel, PixelOrganization const& layout) {
    // Later channels are reached by offset from the first, so the colour channels must lie side by
    // side and in order.
    T const* colour = pixel + layout.ColorIndex(0);
    // A lambda, so that the second and third channels are read only for colour spaces that have
    // them, not for a gray pixel.
    auto luma = [&] { return (0.299f * colour[0] + 0.587f * colour[1]) + 0.114f * colour[2]; };
    switch (layout.colorSpace) {
        case kColorSpaceRGB:
            return luma();
        case kColorSpaceHSB:
            return colour[2];
        case kColorSpaceCMYK:
            return luma() * colour[3];
        case kColorSpaceLab:
        case kColorSpaceGray:
        case kColorSpaceMono:
            return colour[0];
        default:
            return 0.0f;
    }
}

template <class T>
void SharpenChannels(T const* source, T* result, PixelOrganization const& layout, double amount,
                     double threshold) {
    for (int i = 0; i < layout.colorChannels; ++i) {
        int const c = layout.ColorIndex(i);
        // Reads the blur from result[c] and overwrites it in the same step. The index comes from
        // one layout for both images, which must therefore agree.
        result[c] = Sharpened(source[c], result[c], amount, threshold);
    }
}

template <class T>
void SharpenBrightness(T const* source, PixelOrganization const& sourceLayout, T* result,
                       PixelOrganization const& resultLayout, BrightnessChannels written,
                       double amount, double threshold) {
    float const brightness = Brightness(source, sourceLayout);
    double factor = 1.0;
    // A brightness of zero or below cannot be divided by; the factor then stays 1 and the source's
    // channels are copied.
    if (brightness > 0.0f) {
        float const sharpened =
            Sharpened(brightness, Brightness(result, resultLayout), amount, threshold);
        factor = static_cast<double>(sharpened) / brightness;
    }
    for (int c = written.first; c < written.first + written.count; ++c) {
        // Scales the source, not the blur in result. For RGB, brightness 0.5 against a blur of
        // 0.4, with amount 1 and threshold 0.1, becomes 0.55, so each channel grows by a factor of
        // 1.1 and their ratios hold.
        result[c] = static_cast<T>(source[c] * factor);
    }
}

}  // namespace

template <class T>
void UnsharpMix(Image<T> const& source, Image<T>& result, IntRect const& rect, double amount,
                double threshold, bool brightnessOnly) {
    BrightnessChannels const written = WrittenChannels(source.organization);
    for (int y = rect.top; y < rect.bottom; ++y) {
        T const* in = source.At(rect.left, y);
        T* out = result.At(rect.left, y);
        for (int x = rect.left; x < rect.right;
             ++x, in += source.pixelStep, out += result.pixelStep) {
            if (brightnessOnly) {
                SharpenBrightness(in, source.organization, out, result.organization, written,
                                  amount, threshold);
            } else {
                SharpenChannels(in, out, result.organization, amount, threshold);
            }
        }
    }
}

template <class T>
ZkResult UnsharpMask(Image<T> const& source, Image<T>& result, IntRect const& rect, double sigma,
                     double amount, double threshold, bool brightnessOnly, AbortTester& tester,
                     ProgressUpdateSink* sink, double from, double to, int threads) {
    double const middle = from + (to - from) * 0.5;
    // Runs over all of result even when rect is empty or small, so the check for an empty rect
    // comes after it.
    ZkResult const blurred =
        GaussianBlur(result, sigma, tester, true, sink, from, middle, std::max(1, threads));
    if (blurred != kZkSuccess) return blurred;

    if (rect.IsEmpty()) return blurred;
    // A row reads the source and its own row of result only, so the order and the thread it runs
    // on do not affect the values.
    auto const sharpenRow = [&](int y) {
        UnsharpMix(source, result, IntRect(rect.left, y, rect.right, y + 1), amount, threshold,
                   brightnessOnly);
    };
    if (threads <= 1) {
        RowWalkProgress progress(sink, rect, middle, to);
        for (int y = rect.top; y < rect.bottom; ++y) {
            sharpenRow(y);
            progress.RowDone();
        }
        return blurred;
    }
    ForEachRowBand(rect, threads, [&](IntRect const& band) {
        tester.TestThrow();
        for (int y = band.top; y < band.bottom; ++y) sharpenRow(y);
    });
    if (sink) sink->Update(to);
    return blurred;
}

// The templates are defined in this source file, so other files can link only against the
// instances named here; another sample type needs its own lines.
template void UnsharpMix(Image<float> const&, Image<float>&, IntRect const&, double, double, bool);
template ZkResult UnsharpMask(Image<float> const&, Image<float>&, IntRect const&, double, double,
                              double, bool, AbortTester&, ProgressUpdateSink*, double, double, int);

}  // namespace ZkImageUtils
