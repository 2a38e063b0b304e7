#pragma once

#include <cstdint>
#include <memory>

#include "effects/ColorGrainField.h"
#include "effects/ColorGrainSettings.h"
#include "effects/FilmOperation.h"
#include "framework/FilterParameters.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/Progress.h"

// Film colour grain on the first three channels (R, G, B) of a render's
// float working images, its noise field built once: seeded noise at absolute
// pixel positions shifts hue, saturation and brightness by band. Every
// pixel, colourless ones included, depends only on its position, the seed
// and the parameters, so images cut apart join. Polls abort and reports
// progress at the start of every row.
class ColorGrainOperation : public FilmOperation {
public:
    ColorGrainOperation(FilterParameters const& parameters, OperationFrame const& frame);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    // A strength is on, and the image has colours to grain.
    bool Acts(PixelOrganization const& layout) const override {
        return field != nullptr && layout.colorChannels >= 3;
    }

private:
    ColorGrainSettings settings;
    std::unique_ptr<ColorGrainField<float>> field;
    std::uint32_t hueKey = 0;
};
