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

LayersOperation::LayersOperation(MultipleLayers const& layers, IntRect const& area,
                                 bool namesPictures, std::shared_ptr<LayerPictureStreams> streams)
    : layers(layers), area(area), streams(std::move(streams)) {
    if (!namesPictures) return;
    double const layerPixels = std::max(1.0, double(area.Width()) * double(area.Height()));
    double const streamed = this->streams ? this->streams->PixelsStreamedBy(&layers) : 0.0;
    DeclareProgress({1.0 + streamed / layerPixels});
}

void LayersOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!streams || !LayerPictureStreams::Streams(layers)) {
        layers.Composite(area, image);
        return;
    }
    ScaledLayerPictures scaled;
    auto const provided = streams->Provide(layers, image, scaled, run.threads);
    layers.Composite(area, image, scaled);
}

int LayersOperation::RowsInOrder() const {
    return streams && LayerPictureStreams::Streams(layers) ? streams->BandRows() : 0;
}

void LayersOperation::NextRows(IntRect const& rows, OperationRun const& run) const {
    if (!streams) return;
    if (rows.IsEmpty()) {
        streams->Close(layers);
    } else {
        streams->Advance(layers, rows, run.threads);
    }
}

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
    std::size_t bytes = streams ? streams->BytesHeldBy(&layers) : 0;
    for (LayerPicture const* picture : DrawnPictures(layers)) bytes += picture->Bytes();
    return bytes;
}
