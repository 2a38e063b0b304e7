#pragma once

#include <cstddef>

#include "effects/FilmOperation.h"
#include "effects/layers/MultipleLayers.h"

// A list of picture layers drawn over the working image, stretched over the
// render's layer. The list belongs to the render; it is read as it stands
// when the operation is applied, its pictures read after the operation is
// prepared. Where the list's text names a picture for a visible layer, its
// progress has one part weighing 1 (a picture that cannot be read then
// draws nothing, and its share passes at once); else none.
class LayersOperation : public FilmOperation {
public:
    LayersOperation(MultipleLayers const& layers, IntRect const& area, bool namesPictures)
        : layers(layers), area(area) {
        if (namesPictures) DeclareProgress({1.0});
    }

    void Apply(Image<float>& image, OperationRun const&) const override {
        layers.Composite(area, image);
    }
    bool Acts(PixelOrganization const&) const override { return layers.Draws(); }
    // A picture held at its own size is scaled over the image, an 8-bit
    // copy of its samples, before it is blended in: one copy for each such
    // picture, which every layer drawing it blends. A picture held at the
    // size it is drawn needs none.
    Memory WorkingMemory(PixelOrganization const&) const override;
    // The pictures the list's layers hold, each once.
    std::size_t HeldBytes() const override;

private:
    MultipleLayers const& layers;
    IntRect area;
};
