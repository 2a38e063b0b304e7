#pragma once

#include <cstddef>
#include <memory>

#include "effects/FilmOperation.h"
#include "effects/layers/LayerPictureStreams.h"
#include "effects/layers/MultipleLayers.h"

// A list of picture layers drawn over the working image, stretched over the
// render's layer. The list belongs to the render; it is read as it stands
// when the operation is applied, its pictures read after the operation is
// prepared. Where the render reads its pictures as streams (`streams`), the
// pictures the list holds as streamed are read from their files as the
// bands of the image move down, which must then come in order (RowsInOrder).
// Where the list's text names a picture for a visible layer, its progress
// has one part weighing 1, and 1 more for every picture of the layer's size
// that it streams (a picture that cannot be read then draws nothing, and
// its share passes at once); else none.
class LayersOperation : public FilmOperation {
public:
    LayersOperation(MultipleLayers const& layers, IntRect const& area, bool namesPictures,
                    std::shared_ptr<LayerPictureStreams> streams = nullptr);

    void Apply(Image<float>& image, OperationRun const& run) const override;
    bool Acts(PixelOrganization const&) const override { return layers.Draws(); }
    // A band of rows at a time where the list holds a streamed picture.
    int RowsInOrder() const override;
    void NextRows(IntRect const& rows, OperationRun const& run) const override;
    // A picture held at its own size is scaled over the image, an 8-bit
    // copy of its samples, before it is blended in: one copy for each such
    // picture, which every layer drawing it blends. A picture held at the
    // size it is drawn needs none.
    Memory WorkingMemory(PixelOrganization const&) const override;
    // The pictures the list's layers hold, each once, and what the streams
    // of the pictures it is the first list to stream hold at most.
    std::size_t HeldBytes() const override;

private:
    MultipleLayers const& layers;
    IntRect area;
    std::shared_ptr<LayerPictureStreams> const streams;
};
