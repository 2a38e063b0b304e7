#pragma once

#include "effects/FilmOperation.h"
#include "effects/MultipleLayers.h"

// A list of picture layers drawn over the working image, stretched over the
// render's layer. The list belongs to the render; it is read as it stands
// when the operation is applied.
class LayersOperation : public FilmOperation {
public:
    LayersOperation(MultipleLayers const& layers, IntRect const& area)
        : layers(layers), area(area) {}

    void Apply(Image<float>& image, OperationRun const&) const override {
        layers.Composite(area, image);
    }
    bool Acts(PixelOrganization const&) const override { return layers.Draws(); }

private:
    MultipleLayers const& layers;
    IntRect area;
};
