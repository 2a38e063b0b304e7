#pragma once

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class RegularFile;
}

// PNG files of 8-bit samples read row by row, never whole. Only the forms
// whose samples are the file's own, as Qt hands them, are read this way:
// gray, gray with alpha, RGB and RGBA of 8 bits, not interlaced, with no
// transparent colour. Others (palettes, other depths, interlaced files) are
// left to the caller.

struct PngShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
    bool gray = false;
    // Read here row by row (see above).
    bool byRows = false;
};

// The size a PNG file declares, read from its header alone; none when the
// file is no PNG or its header is damaged.
std::optional<PngShape> PngFileShape(platform::RegularFile const& file);

// A PNG file that PngFileShape says is read by rows, read a row at a time as
// its reader asks, holding a row and the inflater's window. The file stays
// open, read in pieces, while the stream lives.
class PngRowStream {
public:
    // None for any other file and for a damaged header.
    static std::unique_ptr<PngRowStream> Open(platform::RegularFile const& file);
    ~PngRowStream();
    PngRowStream(PngRowStream const&) = delete;
    PngRowStream& operator=(PngRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // Gray, gray and alpha, RGB or RGBA: 1 to 4.
    int Components() const;
    // The next row, valid until the next call; null where the data is
    // damaged, and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit PngRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
