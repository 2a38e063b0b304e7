#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "imaging/LayerPictureRows.h"

// Layer pictures read as streams, never whole into memory: a JPEG through
// the decoder's own scaling, a PNG of 8-bit samples row by row, any other
// picture Qt reads decoded whole within a smaller pixel limit. Only regular
// files are opened (a named pipe would hold the reader), and no file larger
// than a texture ever is.

// No real texture reaches these: a file of more bytes, or a picture of more
// pixels, is refused by its size before a pixel is decoded.
inline constexpr qint64 kLayerPictureBytesAtMost = qint64{256} << 20;
inline constexpr qint64 kLayerPicturePixelsAtMost = 100'000'000;
// A picture Qt decodes whole (no JPEG, no plain PNG) holds every pixel at
// four bytes or more at once.
inline constexpr qint64 kWholeLayerPicturePixelsAtMost = 36'000'000;

// The shape of the picture at path; none when it is no regular file, is
// larger than the limits allow, or its header is no picture's.
std::optional<LayerPictureShape> ReadLayerPictureShape(QString const& path);

// Decodes the picture at path into rows, at a size no smaller than
// atLeastWidth x atLeastHeight where the decoder can reduce it (a JPEG),
// else at its own. False when it is no picture that can be read, damaged or
// beyond the limits; rows may then have had some. What rows throws leaves
// (std::bad_alloc when memory is short).
bool DecodeLayerPicture(QString const& path, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows);

// The picture at path read a row at a time (LayerPictureRowStream), at the
// size DecodeLayerPicture decodes it at and in its layout: none for a
// picture whose shape does not say byRows, or whose header is damaged or
// beyond the limits.
std::unique_ptr<LayerPictureRowStream> OpenLayerPictureFileRows(QString const& path,
                                                                int atLeastWidth,
                                                                int atLeastHeight);
