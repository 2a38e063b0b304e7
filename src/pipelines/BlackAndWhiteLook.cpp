#include "pipelines/BlackAndWhiteLook.h"

#include <memory>

#include "effects/BlurAndSharpen.h"
#include "effects/ClampOperations.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"
#include "pipelines/FilmWorkingImage.h"

template <class T>
BlackAndWhiteLook<T> BlackAndWhiteLook<T>::Make(RenderParameters<T> const& params,
                                                PixelOrganization const& layout) {
    FilterParameters const& parameters = *params.parameters;
    OperationFrame const frame = OperationFrame::Of(params, layout);
    std::vector<Step> steps{
        {std::make_shared<VignetteOperation>(parameters, frame), {kVignette}, kVignette},
        {std::make_shared<GrayCurveOperation>(parameters), {kCurve}, kCurve},
        // It reports its own progress as it runs over the whole gray image.
        {std::make_shared<BlurAndSharpenOperation>(parameters, frame, false),
         {kBlur, kSharpen},
         std::nullopt},
        {std::make_shared<GrayClampOperation>(layout), {}, std::nullopt},
        {std::make_shared<GrayGrainOperation>(parameters, frame), {kGrain}, kGrain}};
    return {GrayConversionOperation<T>(parameters, layout), std::move(steps),
            InkToningOperation<T>(parameters, layout, FilmWorkingImage::OutputIntensity(params)),
            DustAndScratchesOperation(parameters, frame)};
}

template struct BlackAndWhiteLook<unsigned char>;
template struct BlackAndWhiteLook<unsigned short>;
template struct BlackAndWhiteLook<float>;
