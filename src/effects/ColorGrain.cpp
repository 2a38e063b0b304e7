#include "effects/ColorGrain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/ColorGrainField.h"
#include "effects/FieldLattice.h"
#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ZkColorUtil.h"

namespace {

// One step below the nearest float of 0.3: the gain and roughness curves are
// tuned to it.
constexpr float kRoughnessSlope = std::bit_cast<float>(0x3E999999u);

// Push processing in stops / 3, as the looks read it.
float Push(FilterParameters const& parameters) {
    return static_cast<float>(parameters.GetParameter<double>("BWpu"_key) / 3.0);
}

float BandStrength(FilterParameters const& parameters, int key, float overall, float scale) {
    float const band = static_cast<float>(0.01 * parameters.GetParameter<double>(key)) +
                       (Push(parameters) * 0.2f + 0.0f);
    return scale * (overall * std::clamp(band, 0.0f, 1.0f));
}

// 0 below lo, 1 above hi, a smooth step between.
inline float SmoothStep(float lo, float hi, float v) {
    if (v < lo) return 0.0f;
    if (v > hi) return 1.0f;
    float const t = (v - lo) / (hi - lo);
    return (t * -2.0f + 3.0f) * (t * t);
}

// Positive_fMod(h, 1) without the library calls, for every float h: fmod by 1
// is exact and equals h minus its truncation wherever that fits an int.
inline float WrapHue(float h) {
    if (!(std::fabs(h) < 2147483648.0f)) return Positive_fMod(h, 1.0f);
    float r = h - static_cast<float>(static_cast<std::int32_t>(h));
    if (r < 0.0f) r += 1.0f;
    return r == 1.0f ? 0.0f : r;
}

inline std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The hue a colourless pixel is given: a function of its absolute position and
// the key alone, so it does not depend on how the image was cut. [0, 1).
inline float ColourlessHue(int x, int y, std::uint32_t key) {
    std::uint32_t const h =
        Mix(Mix(static_cast<std::uint32_t>(y) + key) ^ static_cast<std::uint32_t>(x));
    return static_cast<float>(h >> 8) * 0x1p-24f;
}

// Grain of one pixel from its three noise values.
inline void GrainPixel(ColorGrainSettings const& s, float* p, float noiseHue, float noiseSaturation,
                       float noiseBrightness, int x, int y, std::uint32_t hueKey) {
    float hue, saturation, brightness;
    ZkColorUtil::RGBtoHSB<float>(p, p + 1, p + 2, &hue, &saturation, &brightness);
    float const low = SmoothStep(0.0f, 0.5f, brightness);
    float const high = SmoothStep(0.5f, 1.0f, brightness);
    float const shadowBand = SmoothStep(-0.5f, 0.0f, brightness) - low;
    float const midtoneBand = low - high;
    float const highlightBand = high - SmoothStep(1.0f, 1.5f, brightness);
    if (s.shaped) {
        noiseBrightness =
            noiseBrightness >= 0.0f ? s.Shape(noiseBrightness) : -s.Shape(-noiseBrightness);
    }
    if (saturation == 0.0f) hue = ColourlessHue(x, y, hueKey);
    float const w = s.highlight * highlightBand + (s.midtone * midtoneBand + s.shadow * shadowBand);
    hue = WrapHue(hue + (noiseHue * w) * s.hueAmount);
    saturation = std::clamp(saturation + (noiseSaturation * w) * s.saturationAmount, 0.0f, 1.0f);
    brightness = std::clamp(brightness + noiseBrightness * (w * s.brightnessGain), 0.0f, 1.0f);
    ZkColorUtil::HSBtoRGB<float>(&hue, &saturation, &brightness, p, p + 1, p + 2);
}

}  // namespace

ColorGrainSettings ColorGrainSettings::From(FilterParameters const& parameters,
                                            IntRect const& document, double downscale) {
    ColorGrainSettings s;
    float scale = 1.0f;
    s.cellSize = FilmRenderValues::GrainSize(parameters, downscale, scale, document);
    float const overall = static_cast<float>(0.01 * parameters.GetParameter<double>("CGst"_key));
    s.shadow = BandStrength(parameters, "CGsh"_key, overall, scale);
    s.midtone = BandStrength(parameters, "CGmi"_key, overall, scale);
    s.highlight = BandStrength(parameters, "CGhi"_key, overall, scale);

    float const roughness =
        std::clamp(static_cast<float>(0.01 * parameters.GetParameter<int>("CGgo"_key)) +
                       (Push(parameters) * 0.3f + 0.0f),
                   0.0f, 1.0f);
    s.brightnessGain = 0.3f / ((roughness * kRoughnessSlope + 0.35f) * 2.0f);
    float const b = roughness * 0.6f + 0.2f;
    float const a = b - 0.5f;
    s.shaped = !(std::fabs(a) < 0.00001f);
    if (s.shaped) {
        s.lambda = b * 0.5f / a;
        s.mu = (s.lambda - 1.0f) * s.lambda;
    }

    float const variation = static_cast<float>(parameters.GetParameter<int>("CGgc"_key) * 0.01);
    s.hueAmount = variation * 0.4f;
    s.saturationAmount = variation * 0.8f;
    return s;
}

float ColorGrainSettings::Shape(float v) const {
    return std::clamp(mu / ((1.0f - v) - lambda) + lambda, 0.0f, 1.0f);
}

ColorGrainOperation::ColorGrainOperation(FilterParameters const& parameters,
                                         OperationFrame const& frame)
    : settings(ColorGrainSettings::From(parameters, frame.documentRect, frame.downscale)) {
    if (settings.IsOff()) return;
    field = std::make_unique<ColorGrainField<float>>(
        Vector2<float>(settings.cellSize, settings.cellSize), 1.0f, OffsetSeed(frame.seed, 31),
        0.5f, 1.0f, 0);
    hueKey = static_cast<std::uint32_t>(OffsetSeed(frame.seed, 101));
}

void ColorGrainOperation::Apply(Image<float>& image, OperationRun const& run) const {
    PixelOrganization const& layout = image.organization;
    IntRect const& b = image.Bounds();
    if (!Acts(layout) || b.IsEmpty()) return;
    // A local, which the stores into the image cannot alias.
    ColorGrainSettings const s = settings;
    ProgressRange progress = run.progress(0);
    int const width = b.Width();
    std::vector<float> noise(static_cast<std::size_t>(width) * 3);
    float* const noiseHue = noise.data();
    float* const noiseSaturation = noiseHue + width;
    float* const noiseBrightness = noiseSaturation + width;
    int const red = layout.ColorIndex(0);
    auto const columns = field->ColumnsOf(b.left, width);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        progress.Update(static_cast<double>(y - b.top) / (b.bottom - b.top));
        field->SampleRow(columns, y, noiseHue, noiseSaturation, noiseBrightness);
        float* p = image.At(b.left, y) + red;
        for (int i = 0; i < width; ++i, p += image.pixelStep) {
            GrainPixel(s, p, noiseHue[i], noiseSaturation[i], noiseBrightness[i], b.left + i, y,
                       hueKey);
        }
    }
}
