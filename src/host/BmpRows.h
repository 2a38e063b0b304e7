#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class RegularFile;
}

struct BmpLayout;

// BMP files read by the project's own decoder, row by row as their reader
// asks, their samples as Qt's reader and the conversion of its pictures
// would hand them (BmpLayout.h tells the kinds): RGB, with alpha where Qt
// shows it, or gray for a palette of the grays of its indices. Pixels an RLE
// bitmap's codes never reach show its palette's first colour.

struct BmpShape {
    int width = 0;
    int height = 0;
    // The rows handed out: gray (else RGB), with alpha last or not.
    bool alpha = false;
    bool gray = false;
    // What is held whole while it is decoded: an RLE bitmap's indices, one
    // byte a pixel.
    std::size_t wholeBytes = 0;
};

// The shape a BMP file's headers declare; none where it is no BMP read here
// (BmpLayout.h) or its headers are damaged.
std::optional<BmpShape> BmpFileShape(platform::RegularFile const& file);

// A BMP file that BmpFileShape takes, read a row at a time from the top as
// its reader asks: rows stored from the bottom are read a block at a time
// from the end; an RLE bitmap is decoded whole as the stream opens. The file
// stays open, read in pieces, while the stream lives. Memory short is thrown
// (std::bad_alloc), not taken for damage.
class BmpRowStream {
public:
    // None for any other file, one of more than pixelsAtMost pixels or that
    // would hold more than wholeBytesAtMost whole (BmpShape::wholeBytes: a
    // file written since its shape was read as another), one whose rows its
    // file does not hold whole, and an RLE bitmap whose codes end early.
    // `heard`, while an RLE bitmap is decoded, hears how far, 0 to 1; what it
    // throws leaves here.
    static std::unique_ptr<BmpRowStream> Open(platform::RegularFile const& file,
                                              qint64 pixelsAtMost,
                                              std::function<void(double read)> const& heard = {},
                                              std::size_t wholeBytesAtMost = SIZE_MAX);
    // The same of a bitmap laid out within file as `layout` tells (an
    // icon's pictures, of 1 bit a pixel too).
    static std::unique_ptr<BmpRowStream> Open(platform::RegularFile const& file,
                                              BmpLayout const& layout,
                                              std::function<void(double read)> const& heard = {});
    ~BmpRowStream();
    BmpRowStream(BmpRowStream const&) = delete;
    BmpRowStream& operator=(BmpRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // Gray, RGB or RGBA: 1, 3 or 4.
    int Components() const;
    // The next row, valid until the next call; null where the file can no
    // longer be read, and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit BmpRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
