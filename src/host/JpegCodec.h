#pragma once

#include <QByteArray>
#include <functional>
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

// The size and colours a JPEG file declares, read from its header alone.
struct JpegShape {
    int width = 0;
    int height = 0;
    PhotoColours colours = PhotoColours::kOther;
};
std::optional<JpegShape> JpegFileShape(platform::RegularFile const& file);

// Where DecodeJpegRows hands its rows: first their size and samples a pixel
// (1, gray, or 3, RGB), then each row of 8-bit samples, top to bottom.
struct JpegRows {
    std::function<void(int width, int height, int components)> start;
    std::function<void(unsigned char const* row)> row;
};

// Decodes a gray or RGB JPEG file, read in pieces, at the smallest of the
// decoder's own eighths of its size that is no smaller than atLeast on
// either side, row after row, as stored (not turned). False for a file that
// is damaged, ends early or holds other colours; what rows throws leaves.
bool DecodeJpegRows(platform::RegularFile const& file, int atLeastWidth, int atLeastHeight,
                    JpegRows const& rows);

// Encodes three-channel pixels of 8 or 16 bits (16-bit samples are reduced to
// 8) at a quality of 0..100, with the properties' profile, Exif, image
// resources and resolution and with the given XMP markers (APP1 bodies).
QByteArray EncodeJpeg(ZkImageBuffer const& pixels, PhotoProperties const& properties,
                      std::vector<QByteArray> const& xmpMarkers, int quality);
