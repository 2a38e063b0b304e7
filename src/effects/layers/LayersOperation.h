#pragma once

#include <cstddef>

#include "effects/FilmOperation.h"
#include "effects/layers/MultipleLayers.h"

// A list of picture layers drawn over the working image, stretched over the
// render's layer. The list belongs to the render; it is read as it stands
// when the operation is applied, its pictures read after the operation is
// prepared. Where the list's text names a picture for a visible layer, its
// progress has one part weighing 1; else none.
class LayersOperation : public FilmOperation {
public:
    LayersOperation(MultipleLayers const& layers, IntRect const& area, bool namesPictures);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return layers.Draws(); }
    // A picture held at its own size is scaled over the image, and one
    // stored is read from its store, an 8-bit copy of its samples, before it
    // is blended in: one copy for each picture and destination, which every
    // layer drawing it there blends, and which goes once the last of them
    // has. A picture held at the size it is drawn needs none.
    Memory WorkingMemory(PixelOrganization const&) const override;
    // The pictures the list's layers hold in memory.
    void AddHeld(Held& held) const override;

private:
    MultipleLayers const& layers;
    IntRect area;
};
