#include "effects/layers/LayersOperation.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The pictures the visible, drawing layers of a list hold, each once.
std::vector<LayerPicture const*> DrawnPictures(MultipleLayers const& layers) {
    std::vector<LayerPicture const*> pictures;
    for (int i = 0; i < layers.Count(); ++i) {
        SingleLayer const& layer = *layers.GetLayer(i);
        if (!layer.IsVisible() || !layer.Draws()) continue;
        LayerPicture const* picture = layer.GetPicture().get();
        if (std::find(pictures.begin(), pictures.end(), picture) == pictures.end()) {
            pictures.push_back(picture);
        }
    }
    return pictures;
}

}  // namespace

FilmOperation::Memory LayersOperation::WorkingMemory(PixelOrganization const&) const {
    // One copy for each picture and destination (a layer that turns and one
    // that does not scale one picture onto two).
    std::vector<std::pair<LayerPicture const*, bool>> copies;
    int samples = 0;
    for (int i = 0; i < layers.Count(); ++i) {
        SingleLayer const& layer = *layers.GetLayer(i);
        if (!layer.IsVisible() || !layer.Draws()) continue;
        LayerPicture const* picture = layer.GetPicture().get();
        if (picture->Scaled()) continue;
        std::pair const copy(
            picture, LayerPictureTurns(area, picture->width, picture->height, layer.MayTurn()));
        if (std::find(copies.begin(), copies.end(), copy) != copies.end()) continue;
        copies.push_back(copy);
        samples += picture->pixels->organization.totalChannels;
    }
    return {.imageBytes = samples};
}

std::size_t LayersOperation::HeldBytes() const {
    std::size_t bytes = 0;
    for (LayerPicture const* picture : DrawnPictures(layers)) bytes += picture->Bytes();
    return bytes;
}
