#pragma once

#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"
#include "imaging/Pixel.h"

// A lens filter colour (CFfc at density CFfd, then the warming or cooling
// colour at CFwa, brightness kept with CFpb), then saturation by hue (CSbr,
// CSbg, CSbb) and overall (CFsb).
class ColorFilterOperation : public FilmOperation {
public:
    explicit ColorFilterOperation(FilterParameters const& parameters);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return acts; }

    // Whether the filter changes anything: a filter or a saturation is set.
    static bool ActsOn(FilterParameters const& parameters);

private:
    bool acts;
    Pixel<float> filter;
    bool preserve = false;
    float red = 1.0f, green = 1.0f, blue = 1.0f, all = 1.0f;
};
