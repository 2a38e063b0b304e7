/*
 * Darkens or lightens a picture towards the outside of a shape centred on the layer.
 * VignetteOperation turns the parameters into that shape, measured in pixels of the scaled layer,
 * and into two noise fields that make its outline wobble. For each row, ApplyVignette works out
 * the shape radius of each pixel, EdgeFactors turns the radii into factors, and DarkenRow or
 * LightenRow applies these to the colour channels. A factor of exactly 1 marks a pixel the
 * vignette does not reach.
 */
#include "effects/Vignette.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ParameterKey.h"
#include "imaging/CpuFeatures.h"

namespace {

// The parameter is in hundredths: 50 gives 0.5. Positive amounts darken, negative ones lighten.
float VignetteAmount(FilterParameters const& parameters) {
    return 0.01f * static_cast<float>(parameters.GetParameter<double>("EXva"_key));
}

// Turns shape radii into the factor 1 - W q of each pixel, W the smooth step
// across the band [1 - softness, 1 + softness]. Written as selects so that
// the loop vectorises.
void EdgeFactors(float const* radii, int width, float softness, float strength, float* factors) {
    // ApplyVignette passes a softness of at least 0.02, so the band has a width to divide by. With
    // a softness of 0.5 it runs from 0.5 to 1.5, and a radius of 1 gets a weight of 0.5.
    float const inner = 1.0f - softness;
    float const outer = 1.0f + softness;
    for (int i = 0; i < width; ++i) {
        // Read before the factor is written, because the caller passes the same array for radii
        // and factors.
        float const radius = radii[i];
        float const t = (radius - inner) / (outer - inner);
        float const band = std::min(1.0f, t * t * (3.0f - 2.0f * t));
        float const weight = radius < inner ? 0.0f : (radius > outer ? 1.0f : band);
        // A weight of 0 gives exactly 1 here, which the equality tests in DarkenRow and LightenRow
        // rely on.
        factors[i] = 1.0f + ((1.0f - weight) - 1.0f) * strength;
    }
}

// Darkening acts on gamma-encoded values and gives values in [0, 1]. Where
// nothing is darkened the value is only brought into range, without the
// rounding of the power and its inverse.
void DarkenRow(float* p, float const* factors, int width, int step, int channels,
               EncodedBytes const& bytes) {
    for (int i = 0; i < width; ++i, p += step) {
        float const m = factors[i];
        if (m == 1.0f) {
            for (int c = 0; c < channels; ++c) p[c] = std::clamp(p[c], 0.0f, 1.0f);
            continue;
        }
        for (int c = 0; c < channels; ++c) {
            // The loss 1 - m is subtracted from the encoded value, not multiplied in: an encoded
            // 0.8 with a factor of 0.7 becomes 0.5, written back as 0.5^2.2, about 0.218.
            float const darkened = std::clamp(bytes.Encoded(p[c]) + m - 1.0f, 0.0f, 1.0f);
            // Black (+0 or -0) stays +0, as the power gives it.
            p[c] = darkened == 0.0f ? 0.0f : std::pow(darkened, 2.2f);
        }
    }
}

void LightenRow(float* p, float const* factors, int width, int step, int channels) {
    for (int i = 0; i < width; ++i, p += step) {
        float const m = factors[i];
        if (m == 1.0f) continue;
        // Scales the distance to white: 0.4 with a factor of 0.75 becomes 0.55, while 1 stays 1.
        // Nothing is clamped here, unlike in DarkenRow.
        for (int c = 0; c < channels; ++c) p[c] = (p[c] - 1.0f) * m + 1.0f;
    }
}

}  // namespace

EncodedBytes::EncodedBytes() {
    ClearUpperVectorHalves();
    // Works out the power once for each of the 256 working values a byte can stand for.
    for (int k = 0; k < 256; ++k) {
        encoded[k] = Power(FilmWorkingImage::ToWorking(static_cast<unsigned char>(k)));
    }
}

float EncodedBytes::Power(float p) {
    // The exponent is 1 / 2.2, the inverse of the power in DarkenRow. Negative values count as 0,
    // since a fractional power of them is not a number.
    return std::pow(std::max(p, 0.0f), 0.45454544f);
}

void VignetteGenerator::ApplyVignette(Image<float>& image, IntRect const& layer,
                                      NoiseField<float> const& xDisplacement,
                                      NoiseField<float> const& yDisplacement,
                                      VignetteShapeParameters const& shape, ProgressRange progress,
                                      AbortTester const& abortTester) const {
    // Pixel coordinates are absolute, not counted from the image's corner, so an image covering
    // part of the layer gets its matching part of the shape.
    IntRect const& bounds = image.Bounds();
    if (bounds.IsEmpty()) return;

    float const softness = std::max(shape.feather, 1e-7f) * 0.98f + 0.02f;
    bool const lighten = shape.amount < 0.0f;
    // Darkening starts gently: an amount of 0.5 gives a strength of about 0.218, where lightening
    // uses 0.5 as it is.
    float const strength =
        lighten ? std::fabs(shape.amount) : std::pow(std::fabs(shape.amount), 2.2f);

    float const r = shape.squareness;
    // Negative squareness raises the exponent from 2 towards 8, which bends the ellipse towards a
    // rectangle; -0.5 gives 5.
    float const exponent = r < 0.0f ? 2.0f + 6.0f * std::min(1.0f, std::fabs(r)) : 2.0f;
    float const inverseExponent = 1.0f / exponent;
    float const w = static_cast<float>(layer.Width());
    float const h = static_cast<float>(layer.Height());
    float grow = 1.0f, shrink = 1.0f;
    // Squareness from 0 to 1 turns the layer's ellipse into a circle. For a 300 x 200 layer at 1,
    // grow is 1.25 and shrink 2/3, so scales of 1/150 and 1/100 both become 1/120.
    if (r >= 0.0f) {
        float const longer = std::max(w, h);
        float const shorter = std::min(w, h);
        float const gamma = (longer / shorter - 1.0f) * 0.5f + 1.0f;
        grow = 1.0f + (gamma - 1.0f) * r;
        shrink = 1.0f + r * (shorter / longer - 1.0f);
    }
    float const sx = (h >= w ? shrink * shape.scaleX : shape.scaleX) * grow;
    float const sy = grow * (h <= w ? shrink * shape.scaleY : shape.scaleY);
    float const sine = shape.rotationSin;
    float const cosine = shape.rotationCos;
    float const cx = static_cast<float>(shape.centerX);
    float const cy = static_cast<float>(shape.centerY);

    int const width = bounds.Width();
    int const channels = image.organization.colorChannels;
    // A field of no amplitude samples +0 or -0 everywhere, which leaves every
    // offset as +0 does: its rows stay +0.
    bool const displacedX = xDisplacement.Amplitude() != 0.0f;
    bool const displacedY = yDisplacement.Amplitude() != 0.0f;
    // One buffer holds three rows: x displacements, y displacements and radii. It starts as zeros,
    // which an undisplaced row keeps.
    std::vector<float> rows(static_cast<std::size_t>(width) * 3);
    float* const nx = rows.data();
    float* const ny = nx + width;
    float* const radii = ny + width;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abortTester.TestThrow();
        progress.Update(static_cast<double>(y - bounds.top) / bounds.Height());
        // The loops below call powf row after row.
        ClearUpperVectorHalves();
        if (displacedY) yDisplacement.SampleRow(bounds.left, y, width, ny);
        if (displacedX) xDisplacement.SampleRow(bounds.left, y, width, nx);
        // Offsets from the centre in shape units, turned by the shape's rotation.
        auto shapeOffsets = [&](int i, float& a, float& b) {
            // The noise shifts the position at which the shape is evaluated, not the pixel, so the
            // outline wobbles and the picture's content stays in place.
            float const dy = static_cast<float>(y) + ny[i] - cy;
            float const dx = static_cast<float>(bounds.left + i) + nx[i] - cx;
            a = (cosine * dx - sine * dy) * sx;
            b = (sine * dx + cosine * dy) * sy;
        };
        // The round outline is the common one: squares and a root are exact
        // where the general powers are not.
        if (exponent == 2.0f) {
            for (int i = 0; i < width; ++i) {
                float a, b;
                shapeOffsets(i, a, b);
                radii[i] = std::sqrt(a * a + b * b);
            }
        } else {
            for (int i = 0; i < width; ++i) {
                float a, b;
                shapeOffsets(i, a, b);
                radii[i] =
                    std::pow(std::pow(std::fabs(a), exponent) + std::pow(std::fabs(b), exponent),
                             inverseExponent);
            }
        }
        // The radii are done with: the factors take their place.
        EdgeFactors(radii, width, softness, strength, radii);
        float* row = image.At(bounds.left, y);
        if (lighten) {
            LightenRow(row, radii, width, image.pixelStep, channels);
        } else {
            DarkenRow(row, radii, width, image.pixelStep, channels, encodedBytes);
        }
    }
}

bool VignetteActs(FilterParameters const& parameters) {
    float const amount = VignetteAmount(parameters);
    // Written as a negated range test, so an amount that is not a number counts as acting.
    return !(static_cast<double>(amount) >= -1e-7 && static_cast<double>(amount) <= 1e-7);
}

VignetteOperation::VignetteOperation(FilterParameters const& set, OperationFrame const& frame)
    : layer(frame.scaledLayerRect) {
    DeclareProgress({1.0});
    // The fields stay null when there is nothing to do, and Apply tests for that.
    if (!VignetteActs(set)) return;
    float const amount = VignetteAmount(set);

    int const size = set.GetParameter<int>("EXvs"_key);
    int const feather = set.GetParameter<int>("EXvf"_key);
    int const distortionSize = set.GetParameter<int>("EXds"_key);
    int const distortionAmount = set.GetParameter<int>("EXda"_key);
    int const squareness = set.GetParameter<int>("EXrn"_key);
    int const seed = set.GetParameter<int>("RndS"_key);

    // Sizes of 100 and -100 scale the shape by 1.8 and 0.5. The reciprocal k multiplies offsets,
    // so a larger shape has smaller radii; the fallback covers a z at or below about 0, reached
    // from a size of -200 down.
    float const z = (size > 0 ? 0.008f : 0.005f) * static_cast<float>(size) + 1.0f;
    float const k = z >= 1e-7f ? 1.0f / z : 10000000.0f;

    // The wobble is sized on the full-resolution layer and divided by the
    // downscale factor, so every render scale shows it scaled.
    IntRect const& full = frame.layerRect;
    float const d = static_cast<float>(frame.downscale);
    // The cell runs from 1% to 50% of width plus height for sizes 0 to 100: 50 to 2500 pixels on a
    // 3000 x 2000 layer. A cell of 50 with an amount of 100 and a downscale of 2 is displaced by
    // up to 7.5 in the units of the scaled layer.
    float const cell = std::max(1.0f, (static_cast<float>(distortionSize) * 0.01f * 0.49f + 0.01f) *
                                          static_cast<float>(full.Width() + full.Height()));
    float const displacement = cell * static_cast<float>(distortionAmount) * 0.003f / d;
    Vector2<int> const period(frame.selectionRect.Width(), frame.selectionRect.Height());
    generator.emplace(layer);
    xField = std::make_unique<NoiseField<float>>(Vector2<float>(cell, cell), displacement, seed, d,
                                                 false, period, true);
    // A seed of its own keeps the y displacements apart from the x ones; with equal fields each
    // pixel would shift along one diagonal.
    yField = std::make_unique<NoiseField<float>>(Vector2<float>(cell, cell), displacement,
                                                 OffsetSeed(seed, 1), d, false, period, true);

    IntRect const& scaled = frame.scaledLayerRect;
    // Integer division puts the centre on a whole pixel: edges at 0 and 301 give 150.
    shape.centerX = (scaled.left + scaled.right) / 2;
    shape.centerY = (scaled.top + scaled.bottom) / 2;
    // Before squareness, an offset of half the layer's width has radius k, so at size 0 the
    // outline touches the layer's edges.
    shape.scaleX = 1.0f / (static_cast<float>(scaled.Width()) * 0.5f) * k;
    shape.scaleY = 1.0f / (static_cast<float>(scaled.Height()) * 0.5f) * k;
    shape.rotationSin = 0.0f;
    shape.rotationCos = 1.0f;
    // Feather 0 to 100 maps to 0.004 to 0.4, which ApplyVignette turns into a softness of about
    // 0.024 to 0.412.
    shape.feather = static_cast<float>((feather * 0.01 - 1.0) * 0.99) * 0.4f + 0.4f;
    shape.amount = amount;
    shape.squareness = 0.01f * static_cast<float>(squareness);
}

void VignetteOperation::Apply(Image<float>& image, OperationRun const& run) const {
    // The constructor sets the generator and both fields together, so this one test covers all
    // three.
    if (!xField) return;
    generator->ApplyVignette(image, layer, *xField, *yField, shape, run.Progress(*this, 0),
                             run.abort);
}
