#pragma once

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
