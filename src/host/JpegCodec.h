#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/DecodeRules.h"
#include "host/ImageIOException.h"
#include "host/JpegHeaderWalk.h"
#include "host/JpegMarker.h"
#include "host/PhotoProperties.h"

namespace platform {
class RegularFile;
class ScratchFile;
}  // namespace platform

// JPEG files in memory. Decoding throws ImageIOException (std::bad_alloc when
// memory is short) and gives RGB pixels of 8 bits as stored, not turned;
// `before` is told what it takes first (DecodeRules.h).
DecodedPhoto DecodeJpeg(QByteArray const& file, BeforeDecoding const& before = {});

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
    // Its data is one scan, not several (a progressive JPEG's): decoding it
    // row by row holds only the rows the decoder works on.
    bool oneScan = false;
    // Of a file of several scans: how many, and the bytes its decoder keeps
    // of every block while it reads them.
    int scans = 1;
    std::size_t coefficientBytes = 0;
};
// Hears, through the reader that walks the file, each segment before the
// first scan a header read steps over, the decoder reading none of them:
// comments, application segments but JFIF's and Adobe's, and tables.
using JpegSegmentsPassed =
    std::function<void(platform::ForwardReader& bytes, JpegHeaderStep const& segment)>;
// None where the header cannot be read (its tables are not read: their
// faults are its decoding's); memory short is thrown (std::bad_alloc). The
// scans of a file of several are counted up to one past scansAtMost.
// `passed` must not throw: it is called from within the decoder.
std::optional<JpegShape> JpegFileShape(platform::RegularFile const& file, int scansAtMost,
                                       JpegSegmentsPassed const& passed = {});

// A gray, RGB, CMYK or YCCK JPEG file read a row at a time as its reader
// asks, gray or RGB (CMYK turned into RGB as Qt's reader turns it), at the
// smallest of the decoder's own eighths of its size, up to
// kReducedEighthsAtMost (LayerPictureRows.h), that is no smaller than
// atLeast on either side, else at its own size, as stored (not turned). The
// decoder holds the rows it works on; a file of one scan holds nothing more, while one of several
// scans (a progressive JPEG) holds every block of the picture, all of its
// scans read as it opens. The file stays open, read in pieces, while the
// stream lives.
class JpegRowStream {
public:
    // None for a file that is no gray, RGB, CMYK or YCCK JPEG, whose header is damaged,
    // whose data is damaged within its scans or holds more than `scans` of
    // them. `heard`, while a file of several scans is read, hears how far,
    // 0 to 1; what it throws leaves here, as does std::bad_alloc when memory
    // is short. The blocks of a file of several scans are kept in the
    // scratch file `aside` where one is given (JpegBlocksAside), else in
    // memory; a scratch file that cannot be written or read throws
    // platform::ScratchFileFailure. None either where those blocks would be
    // more than wholeBytesAtMost (JpegShape::coefficientBytes: a file
    // written since its shape was read as one that holds more).
    static std::unique_ptr<JpegRowStream> Open(platform::RegularFile const& file, int atLeastWidth,
                                               int atLeastHeight, int scans = 1,
                                               std::function<void(double read)> const& heard = {},
                                               platform::ScratchFile* aside = nullptr,
                                               std::size_t wholeBytesAtMost = SIZE_MAX);
    ~JpegRowStream();
    JpegRowStream(JpegRowStream const&) = delete;
    JpegRowStream& operator=(JpegRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // 1 for gray, 3 for RGB.
    int Components() const;
    // The next row, valid until the next call; null where the data is
    // damaged or ends early, and past the last row. Memory short is thrown.
    unsigned char const* Next();

private:
    struct State;
    explicit JpegRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// Encodes three-channel pixels of 8 or 16 bits (16-bit samples are reduced to
// 8) at a quality of 0..100 into device, an empty file open for writing, as
// it goes, with the properties' profile, Exif, image resources and
// resolution and with the given XMP markers (APP1 bodies). Throws
// ImageIOException when it cannot be written (std::bad_alloc when memory is
// short).
void EncodeJpeg(QIODevice& device, ZkImageBuffer const& pixels, PhotoProperties const& properties,
                std::vector<JpegMarkerBody> const& xmpMarkers, int quality);
