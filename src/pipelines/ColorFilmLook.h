#pragma once

#include <array>

#include "pipelines/LookBuilders.h"

// The steps the Color Film and Velmo looks of one render are made of, each
// with its share of its task's progress: eight consecutive shares, one per
// effect in the Color Film order, each as wide as its weight. Every effect
// weighs 1 but the blur, sharpening and dust and scratches, whose operations
// declare theirs. A Velmo look keeps the shares of the effects its gates
// leave out.
class ColorFilmSteps {
public:
    enum Share {
        kVignette,
        kFilmStrip,
        kTone,
        kColorFilter,
        kBlur,
        kSharpen,
        kGrain,
        kDustAndScratches,
        kShareCount
    };

    ColorFilmSteps(FilterParameters const& parameters, OperationFrame const& frame);

    ProgressSpan Span(Share share) const { return {bounds[share], bounds[share + 1]}; }

    FilmStep Layers(MultipleLayers const& layers) const;
    FilmStep Vignette() const;
    FilmStep FilmStrip() const;
    // `tone` holds the curves and push the step uses.
    FilmStep Tone(FilterParameters const& tone) const;
    FilmStep ColorFilter() const;
    FilmStep BlurAndSharpen() const;
    FilmStep Clamp() const;
    FilmStep Resize() const;
    FilmStep Grain() const;

    // A colour look of the render before its steps: the working image
    // blended back at the output intensity, what every working image holds
    // around what its steps read, and the render's picture-layer lists.
    template <class T>
    FilmLook<T> Look(RenderRecord<T> const& record, SharedParameters<T>& lists) const;
    // Dust and scratches on the block, in their share.
    template <class T>
    void AddDust(FilmLook<T>& look) const;

private:
    FilterParameters const& parameters;
    OperationFrame frame;
    std::array<double, kShareCount + 1> bounds{};
};
