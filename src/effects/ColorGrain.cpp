#include "effects/ColorGrain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/ColorGrainField.h"
#include "effects/ColorGrainPixels.h"
#include "effects/FieldLattice.h"
#include "effects/FilmRenderValues.h"
#include "framework/ParameterKey.h"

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
    ProgressRange progress = run.progress(0);
    int const width = b.Width();
    // Six planes of the row: the noise, then the colour; whole vectors, the
    // lanes past the row's end left at 0.
    int const padded = (width + 7) & ~7;
    std::vector<float> planes(static_cast<std::size_t>(padded) * 6, 0.0f);
    float* plane[6];
    for (int c = 0; c < 6; ++c) plane[c] = planes.data() + static_cast<std::size_t>(c) * padded;
    ColorGrainRow row{plane[3], plane[4], plane[5], plane[0], plane[1], plane[2], padded, b.left};
    int const red = layout.ColorIndex(0);
    std::size_t const step = image.pixelStep;
    auto const columns = field->ColumnsOf(b.left, width);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        progress.Update(static_cast<double>(y - b.top) / (b.bottom - b.top));
        field->SampleRow(columns, y, plane[0], plane[1], plane[2]);
        float* const pixels = image.At(b.left, y) + red;
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 3; ++c) plane[3 + c][i] = pixels[i * step + c];
        }
        row.rowHash = ColourlessRowHash(y, hueKey);
        GrainRow(settings, row);
        for (int i = 0; i < width; ++i) {
            for (int c = 0; c < 3; ++c) pixels[i * step + c] = plane[3 + c][i];
        }
    }
}
