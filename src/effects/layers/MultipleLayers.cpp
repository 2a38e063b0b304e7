/*
 * Keeps an ordered list of shared picture layers with a current index, and draws the visible ones
 * in list order over an image. Before drawing, a backward pass over the list works out which
 * scaled copy each layer takes and which layer is the last to take it; the drawing loop then drops
 * each copy at that point.
 */
#include "effects/layers/MultipleLayers.h"

#include <algorithm>

#include "effects/layers/LayerPictureFolder.h"

MultipleLayers::MultipleLayers() {
    Reset();
}

MultipleLayers MultipleLayers::Copy() const {
    MultipleLayers copy(*this);
    // Copying the list copies only the shared pointers, so each layer is cloned here; otherwise a
    // change to a layer in one list would show in the other.
    for (auto& layer : copy.layers_) layer = std::make_shared<SingleLayer>(*layer);
    return copy;
}

void MultipleLayers::Reset() {
    currentIndex_ = -1;
    layers_.clear();
    baseFolder_ = FactoryTexturesFolder();
}

void MultipleLayers::Sanitize() {
    // An empty list needs a negative index, any other an index from 0 to Count() - 1. A list that
    // breaks this loses all its layers, not just its index.
    bool const valid =
        layers_.empty() ? currentIndex_ < 0 : currentIndex_ >= 0 && currentIndex_ < Count();
    if (!valid) Reset();
    for (auto const& layer : layers_) layer->Sanitize();
}

// The new layer goes last and becomes the current one; a full list stays unchanged and gives -1.
int MultipleLayers::AddNewLayer() {
    if (IsFull()) return -1;
    layers_.push_back(std::make_shared<SingleLayer>());
    currentIndex_ = Count() - 1;
    return currentIndex_;
}

bool MultipleLayers::SwitchOff(QString const& fileName) {
    bool switchedOff = false;
    for (auto const& layer : layers_) {
        // The search goes on past the first match, as several layers may name the same file.
        // Layers already hidden do not count as switched off.
        if (!layer->IsVisible() || layer->GetFilename() != fileName) continue;
        layer->SetVisible(false);
        switchedOff = true;
    }
    return switchedOff;
}

bool MultipleLayers::Draws() const {
    return std::any_of(layers_.begin(), layers_.end(),
                       [](std::shared_ptr<SingleLayer> const& layer) {
                           return layer->IsVisible() && layer->Draws();
                       });
}

void MultipleLayers::Composite(IntRect const& area, Image<float>& image) const {
    // Every layer that draws a picture at its own size over the same
    // destination shares one scaled copy of it.
    ScaledLayerPictures scaled;
    Composite(area, image, scaled);
}

void MultipleLayers::Composite(IntRect const& area, Image<float>& image,
                               ScaledLayerPictures& scaled) const {
    // A copy of the list keeps every layer alive while it draws.
    std::vector<std::shared_ptr<SingleLayer> > const layers = layers_;
    // Entry i belongs to layer i, so both lists must come from the same unchanged state.
    std::vector<LayerCopy> const copies = CopiesDrawn(area);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i]->IsVisible()) continue;
        layers[i]->Composite(area, image, scaled);
        // The copy no later layer takes goes at once: the pictures of a
        // long list are not all held beside the image together.
        if (copies[i].lastUse) scaled.Drop(copies[i].picture, copies[i].destination);
    }
}

std::vector<MultipleLayers::LayerCopy> MultipleLayers::CopiesDrawn(IntRect const& area) const {
    std::vector<LayerCopy> copies(layers_.size());
    // Going from the end means the later entries are already filled in when layer i looks for
    // another use of its copy. With A, B, A over one destination, the last A and B are marked as
    // last uses and the first A is not. Layers skipped here keep an entry without a picture, which
    // matches none.
    for (std::size_t i = layers_.size(); i-- > 0;) {
        SingleLayer const& layer = *layers_[i];
        if (!layer.IsVisible() || !layer.Draws() || !layer.DrawsFromCopy(area)) continue;
        LayerPicture const& picture = *layer.GetPicture();
        LayerCopy& copy = copies[i];
        copy.picture = layer.GetPicture();
        copy.destination =
            LayerPictureDestination(area, picture.width, picture.height, layer.MayTurn());
        copy.lastUse = std::none_of(
            copies.begin() + std::ptrdiff_t(i) + 1, copies.end(), [&](LayerCopy const& later) {
                return later.picture == copy.picture && later.destination == copy.destination;
            });
    }
    return copies;
}
