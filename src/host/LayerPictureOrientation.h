#pragma once

#include <QtGlobal>
#include <optional>

#include "host/JpegHeaderWalk.h"

namespace platform {
class RegularFile;
}

// The orientation a layer picture's file records, as the XMP toolkit
// reconciles it (1 where it records none), read without parsing more of the
// file than that takes:
// - a JPEG: the Orientation of its first Exif block, else the one its last
//   XMP marker records (each within one marker, before the first scan);
//   none where the toolkit refuses that Exif block;
// - a PNG: the one its first XMP text chunk records (uncompressed, with no
//   language), not its Exif chunk, which the toolkit does not read;
// - a GIF: the one its XMP application extension records;
// - any other file, or a GIF whose blocks cannot be walked: the one the
//   first packet wrapped as such anywhere in it records (its header with the
//   packet id, to its trailer).
// The file is walked a piece at a time (platform::ForwardReader), and a
// packet is read in pieces as it comes (XmpOrientationLook), never held
// whole: a file of any size, or of any number of markers, chunks or blocks,
// costs time in proportion to its size, and no memory.
int LayerPictureOrientation(platform::RegularFile const& file);

// What a JPEG's orientation is read from, heard as a walk over its markers
// before its first scan passes its segments (JpegHeaderStepAt): its first
// Exif block and its last XMP marker, as LayerPictureOrientation reads them,
// so that a header read's walk (JpegFileShape) tells the orientation too.
// Hearing reads the start of an application segment alone, and throws
// nothing.
class JpegOrientationLook {
public:
    void Passed(platform::ForwardReader& bytes, JpegHeaderStep const& segment);
    // What they record, read once the walk has passed them all; none where
    // they record none or the toolkit refuses the Exif block.
    std::optional<int> Orientation(platform::ForwardReader& bytes) const;

private:
    qint64 exifAt = -1;
    qint64 exifLength = 0;
    qint64 xmpAt = -1;
    qint64 xmpLength = 0;
};
