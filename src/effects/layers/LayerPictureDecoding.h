#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "effects/layers/LayerPicture.h"
#include "imaging/LayerPictureRows.h"

// Where a decoded picture goes: memory, or a render's store of layer
// pictures, by rows or (for a picture a layer turns) by columns; and where
// its decoder keeps what it holds whole, if not in memory
// (LayerPictureRows::aside).
struct LayerPictureTarget {
    std::shared_ptr<LayerPictureStore> store;
    bool byColumns = false;
    platform::ScratchFile* aside = nullptr;
};

// Decodes the picture at path, whose header gave `shape`, once: for
// `destination`, at the smaller of its own and the destination's length in
// each direction (LayerPictureHeldBounds), scaled as its rows come (a JPEG
// longer both ways first reduced by its decoder), or, for an empty
// destination, at its own size. A picture every pixel of which
// is gray is held gray (read back gray from a store). pixelsDecoded hears,
// as it goes, the pixels of the picture (by its header) each row, or each
// part of the scans of a progressive JPEG, stands for; what it throws leaves.
// Null where the picture is damaged, no picture after all, or of another
// size than `shape` (its file written since); memory short is
// thrown (std::bad_alloc), and a store or a decoder's scratch file that
// cannot be written throws RenderFailure naming its folder.
std::shared_ptr<LayerPicture const> DecodeDrawnPicture(
    QString const& path, LayerPictureShape const& shape, IntRect const& destination,
    LayerPictureTarget const& target, std::function<void(double pixels)> const& pixelsDecoded);
