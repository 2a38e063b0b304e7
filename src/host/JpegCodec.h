#pragma once

#include <QByteArray>
#include <optional>
#include <vector>

#include "host/ImageIOException.h"
#include "host/PhotoProperties.h"

namespace platform {
class RegularFile;
}

// JPEG files in memory. Decoding throws ImageIOException (std::bad_alloc when
// memory is short) and gives RGB pixels of 8 bits as stored, not turned.
DecodedPhoto DecodeJpeg(QByteArray const& file);

// Whether every row of a JPEG file in memory decodes, whatever its colours:
// false for a file that ends early or whose data stops at a marker, which
// other decoders would finish in gray.
bool JpegDecodesWhole(QByteArray const& file);

// The colours a JPEG file declares, read from its header alone; none when the
// header cannot be read.
std::optional<PhotoColours> JpegFileColours(platform::RegularFile const& file);

// Encodes three-channel pixels of 8 or 16 bits (16-bit samples are reduced to
// 8) at a quality of 0..100, with the properties' profile, Exif, image
// resources and resolution and with the given XMP markers (APP1 bodies).
QByteArray EncodeJpeg(ZkImageBuffer const& pixels, PhotoProperties const& properties,
                      std::vector<QByteArray> const& xmpMarkers, int quality);
