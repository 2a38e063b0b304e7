#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "imaging/LayerPictureRows.h"

// How layer picture files are read: the host's decoders, which the layers
// cannot name, installed by the program at its start. Until one is, no file
// is a picture.
struct LayerPictureDecoder {
    // The shape of the picture at path by its header; none when it is no
    // picture that can be read.
    std::optional<LayerPictureShape> (*shape)(QString const& path) = nullptr;
    // Decodes the picture at path into rows, at a size no smaller than
    // atLeastWidth x atLeastHeight where the decoder can reduce it; false
    // when it cannot be read or is damaged.
    bool (*decode)(QString const& path, int atLeastWidth, int atLeastHeight,
                   LayerPictureRows const& rows) = nullptr;
    // The picture at path read a row at a time, as decode would give its
    // rows; none for a picture whose shape does not say byRows, or that
    // cannot be read.
    std::unique_ptr<LayerPictureRowStream> (*rows)(QString const& path, int atLeastWidth,
                                                   int atLeastHeight) = nullptr;
};

// The decoder must outlive every render and check that reads a picture.
void SetLayerPictureDecoder(LayerPictureDecoder const* decoder);

std::optional<LayerPictureShape> LayerPictureShapeOf(QString const& path);
bool DecodeLayerPictureRows(QString const& path, int atLeastWidth, int atLeastHeight,
                            LayerPictureRows const& rows);
std::unique_ptr<LayerPictureRowStream> OpenLayerPictureRows(QString const& path, int atLeastWidth,
                                                            int atLeastHeight);
