/*
 * Folds the lens colour and the warming or cooling colour into one multiplier when the operation
 * is built, then applies it to each pixel and scales saturation by hue. The constructor does all
 * parameter reading, so Apply works only from the stored members. Within a pixel the filter runs
 * first, and the hue that picks the saturation factor is that of the filtered colour.
 */
#include "effects/ColorFilterOperation.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "effects/ColorFilterWithPreserveBrightness.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"
#include "imaging/ZkColor.h"
#include "imaging/ZkColorUtil.h"

namespace {

PixelOrganization const kRgb(kColorSpaceRGB, 3, false);

// The colour text of key on the 0..1 scale.
void UnitColor(FilterParameters const& parameters, int key, Pixel<float>& pixel) {
    ZkColor color;
    color.SetComponentsFromText(parameters.GetParameter<QString>(key));
    color.SetPixelUnit(pixel);
}

// Gives the share of the old filter that stays: 25 percent gives 0.75, and 100 or more gives 0.
double Strength(double percent) {
    double const t = 1.0 - 0.01 * percent;
    return t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
}

// filter moved towards filter × color: by nothing at t = 1, fully at t = 0.
void Combine(Pixel<float>& filter, Pixel<float> const& color, double t) {
    for (int i = 0; i < 3; ++i) {
        // With filter 1, color 0.2 and t 0.75, q is 0.2 and the result 0.2 + 0.8 × 0.75 = 0.8.
        float const q = filter.values[i] * color.values[i];
        filter.values[i] = q + static_cast<float>((filter.values[i] - q) * t);
    }
}

// Smoothstep: 0, 0.5 and 1 map to themselves, with a flat slope at both ends so the blend has no
// kink at an anchor.
float Smooth(float x) {
    return x * x * (x * -2.0f + 3.0f);
}

// The saturation factor of hue h: red, green and blue anchors blended along
// the hue circle.
float HueFactor(float h, float red, float green, float blue) {
    // Red stands at both 0 and 1, which closes the circle. Halfway to green, at about 0.1667, the
    // factor is the mean of red and green.
    if (h < 0.33333f) return h < 0.0f ? red : (green - red) * Smooth(h / 0.33333f) + red;
    if (h < 0.66666f) return (blue - green) * Smooth((h - 0.33333f) / 0.33333f) + green;
    return h > 1.0f ? red : (red - blue) * Smooth((h - 0.66666f) / 0.33334f) + blue;
}

// Scales the distance of each colour channel from the grey by factor, as far
// as the first channel reaches 0 or 1.
void Saturate(float* rgb, float factor) {
    float const g = (rgb[0] + rgb[1] + rgb[2]) / 3.0f;
    for (int k = 0; k < 3; ++k) {
        float const x = rgb[k];
        // One shared factor keeps the channels' proportions. For 0.9, 0.5, 0.1 and factor 2 the
        // gray is 0.5 and the limit 0.5 / 0.4 = 1.25, giving 1, 0.5, 0. A channel equal to the
        // gray is skipped, which avoids dividing by zero.
        if (x > g) factor = std::min(factor, (1.0f - g) / (x - g));
        if (x < g) factor = std::min(factor, (0.0f - g) / (x - g));
    }
    for (int k = 0; k < 3; ++k) rgb[k] = std::clamp((rgb[k] - g) * factor + g, 0.0f, 1.0f);
}

}  // namespace

bool ColorFilterOperation::ActsOn(FilterParameters const& parameters) {
    for (int const key : {"CFfd"_key, "CFwa"_key, "CSbr"_key, "CSbg"_key, "CSbb"_key, "CFsb"_key}) {
        if (parameters.GetParameter<double>(key) != 0) return true;
    }
    return false;
}

ColorFilterOperation::ColorFilterOperation(FilterParameters const& parameters)
    : acts(ActsOn(parameters)), filter(kRgb) {
    DeclareProgress({1.0});
    // The filter's values stay unset here, so Apply must return on the same flag before reading
    // them.
    if (!acts) return;
    auto const percent = [&](int key) { return parameters.GetParameter<double>(key); };
    double const density = percent("CFfd"_key), warming = percent("CFwa"_key);
    double const redSat = percent("CSbr"_key), greenSat = percent("CSbg"_key);
    double const blueSat = percent("CSbb"_key), master = percent("CFsb"_key);
    Pixel<float> color(kRgb);
    std::fill_n(filter.values, 3, 1.0f);
    UnitColor(parameters, "CFfc"_key, color);
    Combine(filter, color, Strength(density));
    // The sign of the warming picks the colour and its size the strength; at 0 the strength mixes
    // in nothing.
    UnitColor(parameters, warming > 0 ? "CFwc"_key : "CFco"_key, color);
    Combine(filter, color, Strength(std::abs(warming)));
    preserve = parameters.GetParameter<bool>("CFpb"_key);
    red = 1.0f + static_cast<float>(redSat) * 0.01f;
    green = 1.0f + static_cast<float>(greenSat) * 0.01f;
    blue = 1.0f + static_cast<float>(blueSat) * 0.01f;
    all = 1.0f + static_cast<float>(master) * 0.01f;
}

void ColorFilterOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!acts) return;
    // Locals, which the stores into the image cannot alias.
    Pixel<float> const filter = this->filter;
    bool const preserve = this->preserve;
    float const red = this->red, green = this->green, blue = this->blue, all = this->all;
    Pixel<float> scratch(kRgb);
    PixelOrganization const& layout = image.organization;
    // Saturation needs three colours; a gray picture only takes the filter.
    bool const colored = layout.colorChannels >= 3;
    int const first = layout.ColorIndex(0);
    Pixel<float> pixel(layout);
    IntRect const& b = image.Bounds();
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        float* p = image.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
            // The pixel is pointed at the image's own samples, so the filter writes in place.
            pixel.values = p;
            ColorFilterWithPreserveBrightness<float>(filter, preserve, scratch, pixel);
            if (!colored) continue;
            float* const rgb = p + first;
            float hsb[3];
            ZkColorUtil::RGBtoHSB<float>(rgb, hsb);
            // The hue's factor and the overall one multiply, so 1.5 and 0.5 give 0.75; below 0 the
            // colour would flip to its opposite, hence the floor.
            Saturate(rgb, std::max(0.0f, HueFactor(hsb[0], red, green, blue) * all));
        }
        progress.RowDone();
    }
}
