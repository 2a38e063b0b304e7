#pragma once

#include <QByteArray>

class QIODevice;
namespace platform {
class RegularFile;
}
#include <cstdint>
#include <optional>
#include <string>

#include "host/DecodeRules.h"
#include "host/PhotoProperties.h"

// TIFF files in memory, with the camera's Exif carried as an Exif block. Decoding throws
// ImageIOException (std::bad_alloc when memory is short) and gives the first image's RGB pixels,
// 16-bit samples on the 0..32768 scale, not turned; `before` is told what it takes first
// (DecodeRules.h).
DecodedPhoto DecodeTiff(QByteArray const& file, BeforeDecoding const& before = {});

// Writes three-channel pixels of 8 or 16 bits into device, an empty file
// open for writing, row by row, with the properties' profile, Exif,
// resources, resolution and lossless compression, the XMP packet and the
// orientation tag. The pixels are left as they are.
void EncodeTiff(QIODevice& device, ZkImageBuffer const& pixels, PhotoProperties const& properties,
                std::string const& xmpPacket, int orientation);

// The longest XMP packet of a TIFF file that the XMP toolkit, or libexiv2,
// reads whole: longer ones take it longer than all else a photo costs.
inline constexpr std::uint32_t kToolkitXmpAtMost = 65000;

// The length of the XMP packet that a TIFF file's first directory names, in
// memory or read from its directory alone; 0 when it names none or cannot be
// read.
std::uint64_t TiffXmpLength(QByteArray const& file);
std::uint64_t TiffXmpLength(platform::RegularFile const& file);

// What a TIFF file holds besides its pixels: its properties as DecodeTiff
// gives them, its XMP packet as stored and its own orientation tag (0 when
// it has none).
struct TiffMetadata {
    PhotoProperties properties;
    std::string xmp;
    int orientation = 0;
};
// None when the file cannot be read.
std::optional<TiffMetadata> ReadTiffMetadata(QByteArray const& file);

// A TIFF file of one pixel that carries the metadata's properties and
// orientation with the given packet: what the XMP toolkit reads a photo's
// tags from without its pixels. Empty when it cannot be made.
QByteArray TiffOfMetadata(TiffMetadata const& metadata, std::string const& xmp);
