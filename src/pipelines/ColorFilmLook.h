#pragma once

#include <memory>
#include <vector>

#include "pipelines/LookBuilders.h"

// The steps the Color Film and Velmo looks of one render are made of, each
// operation prepared from the render's parameters.
class ColorFilmSteps {
public:
    ColorFilmSteps(FilterParameters const& parameters, OperationFrame const& frame)
        : parameters(parameters), frame(frame) {}

    // The render's list `layers`, filled from the layer-list text of `key`,
    // which also tells whether it draws any picture (and so reports progress).
    FilmStep Layers(MultipleLayers const& layers, int key) const;
    FilmStep Vignette() const;
    FilmStep FilmStrip() const;
    // `tone` holds the curves and push the step uses.
    FilmStep Tone(FilterParameters const& tone) const;
    FilmStep ColorFilter() const;
    // The focus: the glow and the film blur, then sharpening.
    FilmStep GlowAndBlur() const;
    FilmStep Sharpen() const;
    FilmStep Clamp() const;
    FilmStep Resize() const;
    FilmStep Grain() const;

    // A colour look of the render before its steps: the working image
    // blended back at the output intensity, what every working image holds
    // around what its steps read, the render's picture-layer lists that it
    // draws (MEly, LLly, TFly keys), and the room their pictures are given:
    // the bytes held of them in memory, the store the others go to and what
    // their decoders hold at once.
    template <class T>
    FilmLook<T> Look(RenderRecord<T> const& record, SharedParameters<T>& lists,
                     std::vector<int> const& drawnLists) const;
    // Dust and scratches on the block.
    template <class T>
    void AddDust(FilmLook<T>& look) const;

private:
    FilterParameters const& parameters;
    OperationFrame frame;
};
