#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "imaging/LayerPictureRows.h"

namespace platform {
class RegularFile;
class ScratchFile;
}  // namespace platform

// Layer pictures read row by row where their file allows: a JPEG of any
// colours through the decoder's own scaling (a CMYK one at its own size, as
// Qt read it), a PNG through libpng, a BMP, a gray or colour portable
// picture and an XPM through the project's own decoders (BmpRows.h,
// PnmRows.h, XpmRows.h), a GIF's first image through giflib as far as it
// shows (GifRows.h), an icon's or cursor's first picture through the PNG or
// BMP decoder (IconRows.h); a file of these kinds is read by them alone, and
// one they refuse is refused. What a decoder must hold whole (a progressive
// JPEG's blocks, an interlaced PNG's samples, an RLE bitmap's indices, an
// interlaced GIF's lines, an XPM's colour table, a picture its file turns)
// is held in memory or kept aside (LayerPictureRows::aside). A file of any
// other kind is no picture, an X bitmap (which Qt reads) among them. Only
// regular files are opened (a named pipe would hold the reader), and no file
// larger than a texture ever is.

// No real texture reaches these: a file of more bytes, or a picture of more
// pixels, is refused by its size before a pixel is decoded.
inline constexpr qint64 kLayerPictureBytesAtMost = 256'000'000;
inline constexpr qint64 kLayerPicturePixelsAtMost = 100'000'000;
// A JPEG's own bound, held by every kind: a picture one pixel high and
// millions wide would have rows, and a scale onto the photo, that no
// decoding's memory counts.
inline constexpr int kLayerPictureSideAtMost = 65'535;
// The pixels of a picture that is neither a JPEG nor a PNG, as the limits'
// words tell: what a BMP, an icon, a GIF, a portable picture and an
// XPM may have, whose readers hold what they hold whole (an RLE bitmap's
// indices, an interlaced GIF's lines) in memory alone, and within which Qt
// decoded such pictures whole at four bytes a pixel before.
inline constexpr qint64 kWholeLayerPicturePixelsAtMost = 36'000'000;
// An XPM's colour table is held whole while it is read, read again by every
// decoding and looked up for every pixel: it may have no more colours than
// its pixels, nor than this, of which the table (1 MB) stays in the
// processor's nearer caches. (Looked up for 36 megapixels, a million
// colours took 9 s of processor a render, 262,144 up to 3.3 s.)
inline constexpr int kLayerPictureColoursAtMost = 1 << 16;
// Every scan of a progressive JPEG passes over every block of it: its scans
// times its pixels bound the work of decoding it. Encoders write about ten.
inline constexpr int kLayerPictureScansAtMost = 100;
inline constexpr qint64 kLayerPictureScanPixelsAtMost = 1'000'000'000;

// What the header of the file at path tells: no picture for what is no
// regular file or no picture by its header, too large past the limits above
// (a progressive JPEG's scans counted by its markers), else its shape,
// upright, its orientation read (a JPEG's by the walk that reads its
// header). Memory short is thrown (std::bad_alloc).
LayerPictureHeader ReadLayerPictureHeader(QString const& path);
// The same for a file opened.
LayerPictureHeader ReadLayerPictureHeader(platform::RegularFile const& file);

// Decodes the picture at path into rows, at a size no smaller than
// atLeastWidth x atLeastHeight where the decoder can reduce it (a JPEG),
// else at its own, upright. False when it is no picture that can be read,
// damaged or beyond the limits; rows may then have had some. What rows
// throws leaves, as does std::bad_alloc when memory is short and
// platform::ScratchFileFailure when what is kept aside cannot be.
bool DecodeLayerPicture(QString const& path, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows);
// The same for a file opened.
bool DecodeLayerPicture(platform::RegularFile const& file, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows);

// The picture at path decoded as DecodeLayerPicture decodes it, into an
// image over (0, 0, width, height); none where it is no picture that can be
// read. What it holds whole is kept aside in the scratch file `aside` where
// one is given.
std::optional<Image<unsigned char>> DecodeLayerPictureImage(QString const& path, int atLeastWidth,
                                                            int atLeastHeight,
                                                            platform::ScratchFile* aside = nullptr);
