#pragma once

#include "effects/FilmOperation.h"

// Colour channels below 0 become 0, above 1 become 1; alpha and values that
// are not numbers are left alone.
class ColourClampOperation : public FilmOperation {
public:
    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return true; }
    Clamps Clamping() const override { return Clamps::kColours; }
    // Without alpha every sample is a colour, clamped alone.
    bool WorksByChannel() const override { return true; }
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override {
        Apply(plane, run);
    }
};

// The gray of a working image with alpha brought into 0..1; alpha stays as
// it is. Without alpha the gray arrives in range and nothing is done.
class GrayClampOperation : public FilmOperation {
public:
    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const& layout) const override { return layout.hasAlpha; }
};
