#pragma once

#include <algorithm>

#include "effects/FilmOperation.h"
#include "effects/MultipleLayers.h"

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
    // Each layer's picture is scaled over the image, an 8-bit copy of its
    // samples, before it is blended in; one copy at a time, which the next
    // layers of the same picture blend again.
    Memory WorkingMemory(PixelOrganization const&) const override {
        int samples = 0;
        for (int i = 0; i < layers.Count(); ++i) {
            SingleLayer const& layer = *layers.GetLayer(i);
            if (layer.IsVisible() && layer.Draws()) {
                samples = std::max(samples, layer.GetPicture()->organization.totalChannels);
            }
        }
        return {.imageBytes = samples};
    }

private:
    MultipleLayers const& layers;
    IntRect area;
};
