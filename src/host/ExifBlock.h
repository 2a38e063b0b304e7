#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

// Exif travels between files as a TIFF-structured block, the body of a JPEG's
// APP1 marker: a first directory with the camera's tags, pointing to the Exif
// and GPS directories. Camera maker notes hold offsets into the block, so the
// block is changed through libexiv2, which keeps the maker notes it knows
// valid; one it does not know is left out of a block whose layout changes.
// Damaged blocks are left as they are.

// The camera's tags of a TIFF file as an Exif block in the file's byte order;
// empty when the file has no Exif or GPS directory.
QByteArray ExifOfTiff(QByteArray const& file);

// The block for pixels turned upright by a turn of the given orientation:
// without the thumbnail of the pixels as they were, with the densities
// swapped for a quarter turn.
QByteArray TurnedExif(QByteArray const& exif, int orientation);

// The block for a copy whose pixels are width x height in the given
// orientation: the tags that describe them (when the block has them) say so.
QByteArray ExifForPixels(QByteArray const& exif, int orientation, int width, int height);

// The Orientation tag of the block's first directory, as the XMP toolkit
// reads it for a photo: the last entry with the tag, one value of an integer
// type, whatever it is; none where there is none. Damaged where the toolkit
// refuses the block: too short, a byte order it does not know, or a
// directory (the first, the next, the Exif, GPS or interoperability one)
// that claims more entries than the block holds or lies outside it; the
// toolkit then reads none of the photo's metadata.
struct ExifOrientation {
    bool damaged = false;
    std::optional<int> orientation;
};
ExifOrientation OrientationOfExif(QByteArray const& exif);

// True when the block is big-endian, the byte order a TIFF carrying it takes.
bool IsBigEndianExif(QByteArray const& exif);

// Where a TIFF copy that starts with the block finds its directories, and the
// camera's text tags of its first directory, for the copy's own first directory.
struct ExifLinks {
    std::uint32_t exifDirectory = 0;
    std::uint32_t gpsDirectory = 0;
    std::vector<std::pair<std::uint16_t, QByteArray>> cameraTexts;
};
ExifLinks LinksOf(QByteArray const& exif);
