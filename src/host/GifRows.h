#pragma once

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class RegularFile;
}

// GIF files read through giflib, their first image's rows as Qt's reader
// draws them: on the file's screen (a side it tells as 0 as far as the image
// reaches), in RGB, with alpha where a graphic control extension before the
// image names a transparent index, each index coloured as Qt colours it
// (past the colour table, or with none, as Qt's reader leaves it), what lies
// outside the image filled as Qt fills it, the lines of an interlaced image
// placed where Qt places them. The image's codes are decoded only as far as
// its lines show on the screen, and never past its last pixel: codes that
// go on past it cost nothing (Qt's reader decoded them all, drawing them
// below the image on a taller screen). Codes that end early show the pixels
// they gave, as Qt shows them; codes that are damaged otherwise, and a file
// that does not hold the image's data whole, are no picture.

struct GifShape {
    // The screen's.
    int width = 0;
    int height = 0;
    // The rows handed out: RGB, with alpha last or not.
    bool alpha = false;
    // The pixels of the image its codes are decoded for: the lines that
    // show, at the image's width.
    qint64 decodedPixels = 0;
    // What is held whole while it is decoded: an interlaced image's lines
    // that show, one byte a pixel, and where they go.
    std::size_t wholeBytes = 0;
};

// The shape a GIF file's screen and first image tell, read up to the
// image's data; none where it is no GIF read here, it has no image, or
// what comes before the image's data is damaged.
std::optional<GifShape> GifFileShape(platform::RegularFile const& file);

// A GIF file that GifFileShape takes, read a row at a time from the top as
// its reader asks: an image stored in lines in order is decoded a line at a
// time, an interlaced one whole as the stream opens. The file stays open,
// read in pieces, while the stream lives. Memory short is thrown
// (std::bad_alloc), not taken for damage.
class GifRowStream {
public:
    // None for any other file, one whose decoded pixels are more than
    // pixelsAtMost or that would hold more than wholeBytesAtMost whole
    // (GifShape::wholeBytes: a file written since its shape was read as
    // another), one that does not hold its image's data whole, and an
    // interlaced one whose codes are damaged.
    static std::unique_ptr<GifRowStream> Open(platform::RegularFile const& file,
                                              qint64 pixelsAtMost,
                                              std::size_t wholeBytesAtMost = SIZE_MAX);
    ~GifRowStream();
    GifRowStream(GifRowStream const&) = delete;
    GifRowStream& operator=(GifRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // RGB or RGBA: 3 or 4.
    int Components() const;
    // The next row, valid until the next call; null where the codes are
    // damaged, and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit GifRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
