#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class RegularFile;
}

// XPM files (the C source form Qt reads, from "/* XPM" on) read by the
// project's own reader, as Qt's reader and the conversion of its pictures
// would hand them: the file's quoted strings in turn, the first its size,
// colours and characters a pixel, then its colour table (XpmColours.h), then
// its rows, each pixel's characters looked up in the table; a pixel whose
// key is not there, or that its row is too short to hold, takes the first
// colour of a table of up to 256, else transparent black. Rows come gray
// where the table is the grays of its indices, with alpha where it holds
// "none", else RGB. The table is held whole while the picture is read;
// the text is read once, forward, a piece at a time.

// What an XPM file's first string tells.
struct XpmValues {
    int width = 0;
    int height = 0;
    int colours = 0;
    int charsPerPixel = 0;
};

// None where the file is no XPM or its first string is one Qt refuses.
std::optional<XpmValues> XpmFileValues(platform::RegularFile const& file);

struct XpmShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
    bool gray = false;
    // The colour table, held while the picture is read.
    std::size_t wholeBytes = 0;
};

// The shape of an XPM file by its first string and its colour table, which
// is read; none where it is no XPM, it has more colours than coloursAtMost
// or than pixels, or its table is damaged.
std::optional<XpmShape> XpmFileShape(platform::RegularFile const& file, int coloursAtMost);

// A file that XpmFileShape takes, its table read as it opens, then a row at
// a time as its reader asks. The file stays open while the stream lives.
// Memory short is thrown (std::bad_alloc).
class XpmRowStream {
public:
    // None where XpmFileShape would tell none, and where the table would
    // hold more than wholeBytesAtMost (XpmShape::wholeBytes: a file written
    // since its shape was read as another).
    static std::unique_ptr<XpmRowStream> Open(platform::RegularFile const& file, int coloursAtMost,
                                              std::size_t wholeBytesAtMost = SIZE_MAX);
    ~XpmRowStream();
    XpmRowStream(XpmRowStream const&) = delete;
    XpmRowStream& operator=(XpmRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // Gray, RGB or RGBA: 1, 3 or 4.
    int Components() const;
    // The next row, valid until the next call; null where the file ends
    // before it, and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit XpmRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
