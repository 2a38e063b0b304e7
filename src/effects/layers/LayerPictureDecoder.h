#pragma once

#include <QString>
#include <QtGlobal>

#include "imaging/LayerPictureRows.h"

// How layer picture files are read: the host's decoders, which the layers
// cannot name, installed by the program at its start. A program that reads
// a layer picture without one has forgotten it: every read throws
// std::logic_error saying so, rather than finding no picture in any file.
struct LayerPictureDecoder {
    // What the header of the file at path tells.
    LayerPictureHeader (*header)(QString const& path) = nullptr;
    // Decodes the picture at path into rows, at a size no smaller than
    // atLeastWidth x atLeastHeight where the decoder can reduce it; false
    // when it cannot be read or is damaged.
    bool (*decode)(QString const& path, int atLeastWidth, int atLeastHeight,
                   LayerPictureRows const& rows) = nullptr;
    // The limits past which a file is refused by its header, which the
    // words of a refusal give.
    struct Limits {
        qint64 fileBytes = 0;
        qint64 pixels = 0;
        qint64 wholePixels = 0;
        int side = 0;
        int scans = 0;
        int colours = 0;
    } limits;
};

// The decoder must outlive every render and check that reads a picture.
void SetLayerPictureDecoder(LayerPictureDecoder const* decoder);
// The decoder installed; throws std::logic_error when there is none.
LayerPictureDecoder const& InstalledLayerPictureDecoder();

LayerPictureHeader LayerPictureHeaderOf(QString const& path);
// A decoder's scratch file (LayerPictureRows::aside) that cannot be made or
// written ends the render as the store's own does (RenderFailure).
bool DecodeLayerPictureRows(QString const& path, int atLeastWidth, int atLeastHeight,
                            LayerPictureRows const& rows);
