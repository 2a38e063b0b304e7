#pragma once

#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"

// The colours recorded by up to three film strips (CFs1-3, their hue
// weights and dyes) and combined through their dyes, additively or
// subtractively (CGcs).
class FilmStripOperation : public FilmOperation {
public:
    FilmStripOperation(FilterParameters const& parameters, PixelOrganization const& layout);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts() const override { return acts; }

    // Whether the strips change an image of this layout: a strip is on.
    static bool ActsOn(FilterParameters const& parameters, PixelOrganization const& layout);

    // The six hues a strip is sensitive to, in the order of its weight keys.
    enum Hue { kRed, kYellow, kGreen, kCyan, kBlue, kMagenta, kHues };
    struct Strip {
        bool enabled = false;
        float factor[kHues]{};  // 1 − weight / 100
        float dye[3]{};
    };

private:
    bool acts;
    bool additive = false;
    Strip strips[3];
};
