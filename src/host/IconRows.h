#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class RegularFile;
class ScratchFile;
}  // namespace platform

// Icon and cursor files read row by row by the project's own readers: of
// the pictures their directory lists, the first, as Qt's reader gives it.
// A PNG picture is read as a PNG file (PngRows.h); a bitmap of 1, 4, 8, 24
// or 32 bits by the BMP decoder (BmpRows.h), with alpha as Qt shows it: of
// 32 bits its fourth byte, of a palette its AND mask (indices beyond the
// palette clear), of 24 bits none. A picture of another size than its
// directory tells is refused, and so is one whose bytes lie past the file's
// end or past those its directory gives it.

struct IconShape {
    int width = 0;
    int height = 0;
    // The rows handed out: gray (else RGB), with alpha last or not.
    bool alpha = false;
    bool gray = false;
    // What is held whole while it is decoded: an interlaced PNG's samples
    // as stored.
    std::size_t wholeBytes = 0;
};

// The shape of an icon or cursor file's first picture; none where the file
// is no icon or cursor, or its picture is of a kind not read here or
// damaged in its header.
std::optional<IconShape> IconFileShape(platform::RegularFile const& file);

// An icon or cursor file that IconFileShape takes, its first picture read
// a row at a time from the top as its reader asks (as PngRowStream and
// BmpRowStream read theirs, `aside` held as the first holds it). The file
// stays open, read in pieces, while the stream lives. Memory short is
// thrown (std::bad_alloc), not taken for damage.
class IconRowStream {
public:
    // None for any other file, for a damaged header, and for one that would
    // hold more than wholeBytesAtMost whole (IconShape::wholeBytes: a file
    // written since its shape was read as another).
    static std::unique_ptr<IconRowStream> Open(platform::RegularFile const& file,
                                               platform::ScratchFile* aside = nullptr,
                                               std::size_t wholeBytesAtMost = SIZE_MAX);
    ~IconRowStream();
    IconRowStream(IconRowStream const&) = delete;
    IconRowStream& operator=(IconRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // Gray, gray and alpha, RGB or RGBA: 1 to 4.
    int Components() const;
    // The next row, valid until the next call; null where the picture is
    // damaged, and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit IconRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
