#include "pipelines/ColorFilmLook.h"

#include <memory>

#include "effects/BlurAndSharpen.h"
#include "effects/ClampOperations.h"
#include "effects/ColorFilterOperation.h"
#include "effects/ColorGrain.h"
#include "effects/FilmStripOperation.h"
#include "effects/LayersOperation.h"
#include "effects/ResizeOperation.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"

using Step = ColorFilmLook::Step;

ColorFilmLook ColorFilmLook::ColorFilm(FilterParameters const& parameters,
                                       OperationFrame const& frame,
                                       MultipleLayers const& multipleExposure,
                                       MultipleLayers const& lightLeak,
                                       MultipleLayers const& textureAndFrame) {
    ColorFilmLook look;
    look.steps = {Layers(multipleExposure, frame),
                  Layers(lightLeak, frame),
                  Vignette(parameters, frame),
                  FilmStrip(parameters, frame),
                  Tone(parameters),
                  ColorFilter(parameters),
                  BlurAndSharpen(parameters, frame),
                  Clamp(frame),
                  Resize(parameters, frame),
                  Grain(parameters, frame),
                  Layers(textureAndFrame, frame)};
    look.dust.emplace(parameters, frame);
    return look;
}

Step ColorFilmLook::Layers(MultipleLayers const& layers, OperationFrame const& frame) {
    return {std::make_shared<LayersOperation>(layers, frame.scaledLayerRect), {}, std::nullopt};
}

Step ColorFilmLook::Vignette(FilterParameters const& parameters, OperationFrame const& frame) {
    return {std::make_shared<VignetteOperation>(parameters, frame),
            {ColorFilmProgressShares::kVignette},
            ColorFilmProgressShares::kVignette};
}

Step ColorFilmLook::FilmStrip(FilterParameters const& parameters, OperationFrame const& frame) {
    return {std::make_shared<FilmStripOperation>(parameters, frame.layout),
            {ColorFilmProgressShares::kFilmStrip},
            ColorFilmProgressShares::kFilmStrip};
}

Step ColorFilmLook::Tone(FilterParameters const& tone) {
    return {std::make_shared<ToneOperation>(tone),
            {ColorFilmProgressShares::kTone},
            ColorFilmProgressShares::kTone};
}

Step ColorFilmLook::ColorFilter(FilterParameters const& parameters) {
    return {std::make_shared<ColorFilterOperation>(parameters),
            {ColorFilmProgressShares::kColorFilter},
            ColorFilmProgressShares::kColorFilter};
}

Step ColorFilmLook::BlurAndSharpen(FilterParameters const& parameters,
                                   OperationFrame const& frame) {
    // It reports its own progress as it runs over the whole working image.
    return {std::make_shared<BlurAndSharpenOperation>(parameters, frame, true),
            {ColorFilmProgressShares::kBlur, ColorFilmProgressShares::kSharpen},
            std::nullopt};
}

Step ColorFilmLook::Clamp(OperationFrame const& frame) {
    return {std::make_shared<ColourClampOperation>(!frame.layout.hasAlpha), {}, std::nullopt};
}

Step ColorFilmLook::Resize(FilterParameters const& parameters, OperationFrame const& frame) {
    return {std::make_shared<ResizeOperation>(parameters, frame.scaledLayerRect,
                                              !frame.layout.hasAlpha),
            {},
            std::nullopt};
}

Step ColorFilmLook::Grain(FilterParameters const& parameters, OperationFrame const& frame) {
    return {std::make_shared<ColorGrainOperation>(parameters, frame),
            {ColorFilmProgressShares::kGrain},
            ColorFilmProgressShares::kGrain};
}
