#pragma once

#include <optional>
#include <vector>

#include "effects/DustAndScratches.h"
#include "effects/MultipleLayers.h"
#include "pipelines/ColorFilmProgressShares.h"
#include "pipelines/FilmStep.h"

// The operations of a Color Film or Velmo look for one render, in their
// order: steps on the float working image, then dust and scratches on the
// tile when the look has them. Made once per render, read by every task.
struct ColorFilmLook {
    using Share = ColorFilmProgressShares::Share;
    using Step = FilmStep<Share>;

    std::vector<Step> steps;
    std::optional<DustAndScratchesOperation> dust;

    // The Color Film look: every effect, with the render's picture layers.
    static ColorFilmLook ColorFilm(FilterParameters const& parameters, OperationFrame const& frame,
                                   MultipleLayers const& multipleExposure,
                                   MultipleLayers const& lightLeak,
                                   MultipleLayers const& textureAndFrame);

    // The steps, each with its shares.
    static Step Layers(MultipleLayers const& layers, OperationFrame const& frame);
    static Step Vignette(FilterParameters const& parameters, OperationFrame const& frame);
    static Step FilmStrip(FilterParameters const& parameters, OperationFrame const& frame);
    // `tone` holds the curves and push the step uses.
    static Step Tone(FilterParameters const& tone);
    static Step ColorFilter(FilterParameters const& parameters);
    static Step BlurAndSharpen(FilterParameters const& parameters, OperationFrame const& frame);
    static Step Clamp(OperationFrame const& frame);
    static Step Resize(FilterParameters const& parameters, OperationFrame const& frame);
    static Step Grain(FilterParameters const& parameters, OperationFrame const& frame);
};
