#pragma once

#include <memory>
#include <optional>

#include "effects/FilmOperation.h"
#include "effects/NoiseField.h"
#include "effects/WorkingSamples.h"
#include "framework/RenderParameters.h"
#include "imaging/AbortTester.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Progress.h"

// The outline of a vignette: a superellipse around a centre, in rendered pixels.
struct VignetteShapeParameters {
    int centerX = 0;
    int centerY = 0;
    // Map a pixel offset from the centre to shape units (1 at the nominal edge).
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotationSin = 0.0f;
    float rotationCos = 1.0f;
    // Width of the soft band, 0..0.4.
    float feather = 0.0f;
    // Darkens when positive, lightens when negative; -1..1.
    float amount = 0.0f;
    // Positive rounds the outline towards a circle, negative squares its corners; -1..1.
    float squareness = 0.0f;
};

// The gamma encoding the vignette darkens, of a working value, worked out
// once for every value an 8-bit sample gives (k / 255, as long as no step
// before has changed it): the power of the same value, so the same bits.
class EncodedBytes {
public:
    EncodedBytes();

    float Encoded(float p) const {
        // Outside [0, 1], and for no number, no sample's value matches.
        if (p >= 0.0f && p <= 1.0f) {
            auto const k = static_cast<unsigned char>(p * 255.0f + 0.5f);
            if (FilmWorkingImage::ToWorking(k) == p) return encoded[k];
        }
        return Power(p);
    }

    // The encoding itself; a negative value (after sharpening) counts as
    // black instead of giving no number.
    static float Power(float p);

private:
    float encoded[256];
};

// Darkens or lightens a float image towards the edges of a layer rectangle,
// the outline displaced pixel by pixel by two noise fields.
class VignetteGenerator {
public:
    explicit VignetteGenerator(IntRect const& layerRect) : layerRect(layerRect) {}

    // Changes every pixel of the image's bounds in place; positions are
    // absolute, so images cut from one layer join without seams. Polls abort
    // and reports progress once per row (0 for the first of n rows, never 1).
    void ApplyVignette(Image<float>& image, IntRect const& layerRect,
                       NoiseField<float> const& xDisplacement,
                       NoiseField<float> const& yDisplacement, VignetteShapeParameters const& shape,
                       ProgressRange progress, AbortTester const& abortTester) const;

    IntRect const& LayerRect() const { return layerRect; }

private:
    IntRect layerRect;
    EncodedBytes encodedBytes;
};

// Whether Vignette changes anything with these parameters: its amount is not 0.
bool VignetteActs(FilterParameters const& parameters);

// The film vignette (keys EXva, EXvs, EXvf, EXrn, EXda, EXds, RndS) of a
// render: its outline and the noise fields that wobble it, built once. An
// amount of 0 builds nothing and leaves every image untouched. Its progress
// is one part.
class VignetteOperation : public FilmOperation {
public:
    VignetteOperation(FilterParameters const& parameters, OperationFrame const& frame);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return xField != nullptr; }

private:
    IntRect layer;
    std::optional<VignetteGenerator> generator;
    VignetteShapeParameters shape;
    std::unique_ptr<NoiseField<float>> xField;
    std::unique_ptr<NoiseField<float>> yField;
};
