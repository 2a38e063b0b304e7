#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace platform {
class RegularFile;
class ScratchFile;
}  // namespace platform

// PNG files of every kind read through libpng, row by row as their reader
// asks, their samples as Qt's reader would hand them: 8 bits a sample (16-bit
// samples rounded to the nearest), gray or colour, alpha where the file has
// it or a transparent colour, palettes looked up. A file of one bit a sample,
// which Qt reads as a bitmap, is no picture here either.

struct PngShape {
    int width = 0;
    int height = 0;
    // The rows handed out: gray (else RGB), with alpha last or not.
    bool alpha = false;
    bool gray = false;
    // Stored interlaced: its samples as stored are held whole while it is
    // decoded, storedBytesPerPixel a pixel.
    bool interlaced = false;
    int storedBytesPerPixel = 0;
};

// The shape a PNG file declares, read from its header and palette alone;
// none when the file is no PNG, its header is damaged, or it is a bitmap.
std::optional<PngShape> PngFileShape(platform::RegularFile const& file);

// A PNG file that PngFileShape takes, read a row at a time as its reader
// asks, holding a row and the inflater's window; an interlaced file holds
// its samples as stored, read whole before the first row, in memory or in
// the scratch file `aside` where one is given (platform::ScratchFile). The
// file stays open, read in pieces, while the stream lives. Memory short is
// thrown (std::bad_alloc), and a scratch file that cannot be written or read
// too (platform::ScratchFileFailure): neither is taken for damage.
class PngRowStream {
public:
    // None for any other file and for a damaged header.
    static std::unique_ptr<PngRowStream> Open(platform::RegularFile const& file,
                                              platform::ScratchFile* aside = nullptr);
    ~PngRowStream();
    PngRowStream(PngRowStream const&) = delete;
    PngRowStream& operator=(PngRowStream const&) = delete;

    int Width() const;
    int Height() const;
    // Gray, gray and alpha, RGB or RGBA: 1 to 4.
    int Components() const;
    // What it holds whole before its first row, in memory or aside: an
    // interlaced file's samples as stored, else nothing.
    std::size_t WholeBytes() const;
    // The next row, valid until the next call; null where the data is
    // damaged, and past the last row.
    unsigned char const* Next();

private:
    struct State;
    explicit PngRowStream(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};
