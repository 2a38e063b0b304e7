#pragma once

#include <QByteArray>
#include <memory>

#include "imaging/ZkImageBuffer.h"

// Pixel density as the file states it.
struct PhotoResolution {
    enum Unit { kNone, kInch, kCentimetre };
    Unit unit = kNone;
    float x = 0;
    float y = 0;

    bool IsKnown() const { return x > 0 && y > 0; }
};

// What a photo file carries besides its pixels and its XMP packet, kept from
// a read so that the written copy carries it too. Byte blocks are stored as
// the file held them; an empty block means the file had none.
struct PhotoProperties {
    QByteArray iccProfile;
    // Exif as a TIFF-structured block (camera tags, GPS): a JPEG's APP1 body.
    QByteArray exif;
    // Image resource blocks (IPTC inside): a JPEG's APP13 body, a TIFF's Photoshop tag.
    QByteArray photoshopResources;
    // Bare IPTC records of a TIFF.
    QByteArray iptc;
    PhotoResolution resolution;
    // Lossless compression of a TIFF source, kept for a TIFF copy.
    int tiffCompression = 1;
    int tiffPredictor = 1;
};

// A decoded photo: upright or not, three channels of 8 or 16 bits.
struct DecodedPhoto {
    std::shared_ptr<ZkImageBuffer> pixels;
    PhotoProperties properties;
};
