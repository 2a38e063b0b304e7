#pragma once

#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"

// The colours recorded by up to three film strips (CFs1-3, their hue
// weights and dyes) and combined through their dyes, additively or
// subtractively (CGcs).
class FilmStripOperation : public FilmOperation {
public:
    explicit FilmStripOperation(FilterParameters const& parameters);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    // A strip is on, and a gray picture has no hues to record.
    bool Acts(PixelOrganization const& layout) const override {
        return on && layout.colorChannels >= 3;
    }

    // The six hues a strip is sensitive to, in the order of its weight keys.
    enum Hue { kRed, kYellow, kGreen, kCyan, kBlue, kMagenta, kHues };
    struct Strip {
        bool enabled = false;
        float factor[kHues]{};  // 1 − weight / 100
        float dye[3]{};
    };

private:
    bool on;
    bool additive = false;
    Strip strips[3];
};
