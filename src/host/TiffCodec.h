#pragma once

#include <QByteArray>

class QIODevice;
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
