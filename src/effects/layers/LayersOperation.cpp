/*
 * Draws a render's list of picture layers over the working image and reports what that costs in
 * memory. Drawing and the plan of scaled copies both come from the list itself, for the same area,
 * so the estimate follows the copies the drawing makes and drops.
 */
#include "effects/layers/LayersOperation.h"

#include <algorithm>
#include <utility>
#include <vector>

// The list is kept by reference, so it must outlive the operation.
LayersOperation::LayersOperation(MultipleLayers const& layers, IntRect const& area,
                                 bool namesPictures)
    : layers(layers), area(area) {
    if (namesPictures) DeclareProgress({1.0});
}

void LayersOperation::Apply(Image<float>& image, OperationRun const&) const {
    layers.Composite(area, image);
}

FilmOperation::Memory LayersOperation::WorkingMemory(PixelOrganization const&) const {
    // The copies alive at once as the layers draw in turn.
    std::vector<MultipleLayers::LayerCopy> const copies = layers.CopiesDrawn(area);
    std::vector<std::pair<LayerPicture const*, IntRect>> alive;
    int samples = 0;
    int most = 0;
    for (MultipleLayers::LayerCopy const& copy : copies) {
        if (!copy.picture) continue;
        std::pair const made(copy.picture.get(), copy.destination);
        if (std::find(alive.begin(), alive.end(), made) == alive.end()) {
            alive.push_back(made);
            samples += copy.picture->Layout().totalChannels;
            // The peak is taken before the release below, as a copy still exists while its last
            // layer draws. Three-channel pictures drawn A, B, A give 3, then 6, then 3, so 6 is
            // returned.
            most = std::max(most, samples);
        }
        if (copy.lastUse) {
            std::erase(alive, made);
            samples -= copy.picture->Layout().totalChannels;
        }
    }
    return {.imageBytes = most};
}

void LayersOperation::AddHeld(Held& held) const {
    for (int i = 0; i < layers.Count(); ++i) {
        SingleLayer const& layer = *layers.GetLayer(i);
        if (!layer.IsVisible() || !layer.Draws()) continue;
        LayerPicture const* picture = layer.GetPicture().get();
        held.emplace(picture, picture->Bytes());
    }
}
