#pragma once

#include "effects/FilmOperation.h"

// Colour channels below 0 become 0, above 1 become 1; alpha and values that
// are not numbers are left alone.
class ColourClampOperation : public FilmOperation {
public:
    // `channelsApart`: the images it gets have no alpha, so each sample is
    // clamped alone and a channel's plane may be clamped by itself.
    explicit ColourClampOperation(bool channelsApart = false) : channelsApart(channelsApart) {}

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts() const override { return true; }
    Clamps Clamping() const override { return Clamps::kColours; }
    bool WorksByChannel() const override { return channelsApart; }
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override {
        Apply(plane, run);
    }

private:
    bool channelsApart;
};

// The gray of a working image with alpha brought into 0..1; alpha stays as
// it is. Without alpha the gray arrives in range and nothing is done.
class GrayClampOperation : public FilmOperation {
public:
    explicit GrayClampOperation(PixelOrganization const& layout) : acts(layout.hasAlpha) {}

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts() const override { return acts; }

private:
    bool acts;
};
