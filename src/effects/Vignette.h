#pragma once

#include <memory>

#include "effects/FilmOperation.h"
#include "effects/NoiseField.h"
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
    VignetteShapeParameters shape;
    std::unique_ptr<NoiseField<float>> xField;
    std::unique_ptr<NoiseField<float>> yField;
};
