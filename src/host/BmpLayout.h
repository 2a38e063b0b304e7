#pragma once

#include <QtGlobal>
#include <array>
#include <optional>

namespace platform {
class RegularFile;
}

// How a BMP file lays out its pixels, as its headers tell and as Qt's reader
// reads them: the Windows information header of 40 bytes and its later
// forms of 108 and 124 (masks and colour space), the OS/2 ones of 12 and
// 64; palettes of 4 or 8 bits, which may have fewer colours than their
// indices reach (those beyond show black); 16 and 32 bits of colour, in
// the default fields or in the masks of BI_BITFIELDS; 24 bits; RLE4 and
// RLE8. Bitmaps (1 bit), embedded JPEG and PNG pictures, and every other
// coding are not read.

enum class BmpCoding { kRows, kRle8, kRle4 };

struct BmpLayout {
    int width = 0;
    int height = 0;
    // Its first row is the top one (a negative height), else the bottom one.
    bool topDown = false;
    int bits = 0;
    BmpCoding coding = BmpCoding::kRows;
    // Where the pixels start, and the bytes of a row as stored (rows only).
    qint64 start = 0;
    qint64 rowBytes = 0;
    // Of 16 and 32 bits: the red, green, blue and alpha fields of a pixel;
    // alpha shows only where `alpha` says.
    std::array<quint32, 4> masks{};
    bool alpha = false;
    // Of 4 and 8 bits: the palette's colours as 0xRRGGBB, as many as
    // `colours`; indices beyond it are black.
    std::array<quint32, 256> palette{};
    int colours = 0;
    // Every colour of the palette is the gray of its index (Qt reads such a
    // picture as gray).
    bool gray = false;
};

// The layout of a BMP file as its headers and palette tell; none where the
// file is no BMP, or one of a kind not read here, or where its headers or
// palette are damaged or lie past its end. Whether its pixels lie within
// it is told by decoding them.
std::optional<BmpLayout> ReadBmpLayout(platform::RegularFile const& file);

// The same of a bitmap without the BMP file header, its information header
// first (an icon's pictures): its pixels start right after its palette,
// and it may be a bitmap of 1 bit a pixel.
std::optional<BmpLayout> ReadDibLayout(platform::RegularFile const& file);
