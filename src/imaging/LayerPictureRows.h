#pragma once

#include <QSize>
#include <QtGlobal>
#include <cstddef>
#include <functional>

#include "imaging/Image.h"

namespace platform {
class ScratchFile;
}

// What a layer picture file's header says: its size, turned upright, its
// samples, and what decoding it holds at once. Reading it decodes no pixel.
struct LayerPictureShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
    // One colour channel, by the header (a colour picture found gray as it
    // is decoded is held gray all the same).
    bool gray = false;
    // A JPEG, which its decoder reduces by eighths (LayerPictureDecodedSize).
    bool reducible = false;
    // The turn its file records (3, 6 and 8 turn it upright, any other
    // nothing).
    int orientation = 1;
    // The scans of a progressive JPEG, counted by its markers (1 for any
    // other picture): its decoding reads no more.
    int scans = 1;
    // Beside a few of its rows, decoding holds wholeBytes whatever size it is
    // decoded at (a progressive JPEG's coefficients, an RLE bitmap's
    // indices, an interlaced PNG's samples as stored) and bytesPerDecodedPixel
    // a pixel of the size it is decoded at (a picture its file turns, held
    // whole to be handed out upright). Kept aside (LayerPictureRows::aside),
    // what its file turns is held in a scratch file instead, and so are the
    // whole bytes where wholeAside says (a JPEG's, a PNG's and an icon's).
    std::size_t wholeBytes = 0;
    int bytesPerDecodedPixel = 0;
    bool wholeAside = false;

    // What decoding it at `decoded` holds at most in memory beside its rows,
    // with what it holds whole kept aside or not.
    std::size_t BytesToDecode(QSize const& decoded, bool aside = false) const {
        if (aside) return wholeAside ? 0 : wholeBytes;
        return wholeBytes + std::size_t(bytesPerDecodedPixel) * std::size_t(decoded.width()) *
                                std::size_t(decoded.height());
    }
    // The samples of a pixel as decoded: gray or RGB, alpha last.
    int Channels() const { return (gray ? 1 : 3) + (alpha ? 1 : 0); }
    // Whether keeping aside holds less.
    bool HoldsAside() const { return bytesPerDecodedPixel > 0 || (wholeAside && wholeBytes > 0); }
};

// A limit a layer picture file passes, by which it is refused before a pixel
// is decoded, and that limit.
struct LayerPictureLimit {
    enum class Kind {
        kNone,
        // Bytes of the file.
        kFileBytes,
        // Pixels of the picture.
        kPixels,
        // Pixels of a picture that is neither a JPEG nor a PNG.
        kWholePixels,
        // Scans of a progressive JPEG of its size.
        kScans,
        // Pixels of either side of the picture.
        kSide,
        // Colours of an XPM's table, of its size.
        kColours,
    };
    Kind kind = Kind::kNone;
    qint64 most = 0;
};

// What a layer picture file's header tells, read without decoding a pixel:
// a picture of its shape, no picture, or one beyond a limit.
struct LayerPictureHeader {
    enum class Verdict { kNoPicture, kPicture, kTooLarge };
    Verdict verdict = Verdict::kNoPicture;
    LayerPictureShape shape;
    LayerPictureLimit limit;

    bool IsPicture() const { return verdict == Verdict::kPicture; }
};

// A JPEG's decoder reduces it by its own eighths, up to this many: scaled
// onto a size after, the picture lies nearer an independent scale of it
// decoded whole (vips's lanczos3) than the whole picture scaled does, at
// reductions to 5/8 or less (bench/jpeg_reduction.sh: 0.2 to 14 dB nearer),
// but further at 6/8 and 7/8 (up to 4.5 dB).
inline constexpr int kReducedEighthsAtMost = 5;

// The size a picture of this shape is decoded at to be drawn over at least
// atLeastWidth x atLeastHeight: a JPEG at the smallest of its eighths up to
// kReducedEighthsAtMost no smaller, as its decoder scales (rounding up), else
// at its own, as any other picture.
QSize LayerPictureDecodedSize(LayerPictureShape const& shape, int atLeastWidth, int atLeastHeight);

// Where a picture's rows go as they are decoded: first their size and layout
// (gray or RGB, alpha last), then each row, top to bottom, upright. A picture
// of several scans (a progressive JPEG) reads them all before its first row,
// as an RLE bitmap reads its codes: `scans`, where given, hears how far it
// has read them, 0 to 1. Whatever the
// three throw leaves the decoding, which holds nothing then. What decoding
// holds whole (LayerPictureShape) is kept in the scratch file `aside` where
// one is given (its room on the disc taken by the caller, laid out after
// what lies there: platform::ScratchFile::LayOut), else in memory; a scratch
// file that cannot be written is no damage (platform::ScratchFileFailure).
struct LayerPictureRows {
    std::function<void(int width, int height, PixelOrganization const& layout)> start;
    std::function<void(unsigned char const* row)> row;
    std::function<void(double read)> scans = {};
    platform::ScratchFile* aside = nullptr;
    // What the file's header told when the caller read it (its turn, its
    // scans, its size), which the decoder then takes rather than walking the
    // file for it again; none reads it. A file written since gives rows of
    // another size, or fewer, which the caller tells from those it asked for.
    LayerPictureShape const* header = nullptr;
};

// Whether every pixel of an RGB image has equal colour samples: a picture Qt
// calls gray, which a layer holds as one gray channel.
bool EveryPixelGray(Image<unsigned char> const& image);
// Whether every pixel of an RGB row of `width` pixels has equal colour
// samples.
bool EveryPixelGray(unsigned char const* row, int width, PixelOrganization const& layout);
// The gray image of one whose pixels are all gray, alpha kept.
Image<unsigned char> GrayOf(Image<unsigned char> const& image);
