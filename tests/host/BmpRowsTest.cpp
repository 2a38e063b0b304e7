// The project's own BMP reader, as a layer reads BMP files: every kind Qt
// reads gives, pixel for pixel, the rows Qt's reader gave a layer (a table
// of made files: every header, palettes short and long, every coding, with
// masks and without, runs and moves past the picture's edges), what Qt
// refuses is refused, and what Qt would show of a damaged file is damaged.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "QtLayerRows.h"
#include "host/LayerPictureFile.h"
#include "host/PhotoFiles.h"

namespace velmo::test {
namespace {

// What goes into a made BMP file.
struct BmpSpec {
    quint32 header = 40;
    int width = 5;
    // Negative for rows stored from the top.
    int height = 3;
    int bits = 24;
    quint32 compression = 0;
    int planes = 1;
    // 0xRRGGBB colours, each written with `paletteAlpha` in its fourth
    // byte (none in OS/2's first header).
    std::vector<quint32> palette{};
    quint8 paletteAlpha = 0;
    // The colours the header tells of; the palette's size where none.
    std::optional<quint32> coloursUsed{};
    // Red, green, blue and alpha: in a later Windows header, or the first
    // three after the first one for BI_BITFIELDS.
    std::array<quint32, 4> masks{};
    // Where the pixels start; right after the palette where none.
    std::optional<quint32> offset{};
    QByteArray pixels{};
};

void Append(QByteArray& bytes, quint32 value, int count) {
    for (int i = 0; i < count; ++i) bytes.append(char((value >> (8 * i)) & 255));
}

QByteArray MadeBmp(BmpSpec const& spec) {
    QByteArray info;
    if (spec.header == 12) {
        Append(info, 12, 4);
        Append(info, quint32(spec.width), 2);
        Append(info, quint32(spec.height), 2);
        Append(info, quint32(spec.planes), 2);
        Append(info, quint32(spec.bits), 2);
    } else {
        Append(info, spec.header, 4);
        Append(info, quint32(spec.width), 4);
        Append(info, quint32(spec.height), 4);
        Append(info, quint32(spec.planes), 2);
        Append(info, quint32(spec.bits), 2);
        Append(info, spec.compression, 4);
        Append(info, quint32(spec.pixels.size()), 4);
        Append(info, 2835, 4);
        Append(info, 2835, 4);
        Append(info, spec.coloursUsed.value_or(quint32(spec.palette.size())), 4);
        Append(info, 0, 4);
        if (spec.header >= 108) {
            for (quint32 const mask : spec.masks) Append(info, mask, 4);
        }
        info.append(QByteArray(int(spec.header) - info.size(), '\0'));
        if (spec.header == 40 && spec.compression == 3) {
            for (int i = 0; i < 3; ++i) Append(info, spec.masks[std::size_t(i)], 4);
        }
    }
    for (quint32 const colour : spec.palette) {
        Append(info, colour, 3);
        if (spec.header != 12) info.append(char(spec.paletteAlpha));
    }
    quint32 const after = 14 + quint32(info.size());
    quint32 const offset = spec.offset.value_or(after);
    if (offset > after) info.append(QByteArray(int(offset - after), '\0'));
    QByteArray bmp("BM");
    Append(bmp, 14 + quint32(info.size() + spec.pixels.size()), 4);
    Append(bmp, 0, 4);
    Append(bmp, offset, 4);
    return bmp + info + spec.pixels;
}

// The bytes of a row of `bits` a pixel, padded as stored.
int RowBytes(int width, int bits) {
    return (width * bits + 31) / 32 * 4;
}

QByteArray RandomBytes(std::mt19937& random, qsizetype count) {
    QByteArray bytes(count, '\0');
    for (char& byte : bytes) byte = char(random() & 255);
    return bytes;
}

QByteArray RandomRows(std::mt19937& random, int width, int height, int bits) {
    return RandomBytes(random, qsizetype(RowBytes(width, bits)) * std::abs(height));
}

std::vector<quint32> RandomPalette(std::mt19937& random, int count) {
    std::vector<quint32> palette(static_cast<std::size_t>(count));
    for (quint32& colour : palette) colour = random() & 0xffffff;
    return palette;
}

// The grays of their indices: a palette Qt reads as gray.
std::vector<quint32> GrayRamp(int count) {
    std::vector<quint32> palette{};
    for (int i = 0; i < count; ++i) palette.push_back(quint32(i) * 0x010101u);
    return palette;
}

// The codes of an RLE bitmap of width x height, made at random of runs and
// absolute runs within their rows, moves (some past the picture's edges)
// and ends of rows; ends with the end of the bitmap. (Qt writes a run past
// the end of any row but the bottom one on into the row below, through the
// padding of its lines, a fault not followed here: such runs are cut at the
// row's end, as Qt cuts them in the bottom row.)
QByteArray RandomRle(std::mt19937& random, int width, int height, bool nibbles) {
    QByteArray codes;
    auto const pick = [&](int below) { return int(random() % unsigned(below)); };
    int x = 0;
    int const steps = 4 * height + 8;
    for (int i = 0; i < steps; ++i) {
        int const left = width - x;
        int const kind = pick(9);
        if (kind < 3 && left >= 1) {
            int const count = 1 + pick(left);
            codes.append(char(count)).append(char(pick(256)));
            x += count;
        } else if (kind < 5 && left >= 3) {
            int const count = 3 + pick(std::min(left - 2, 253));
            codes.append('\0').append(char(count));
            int const stored = nibbles ? (count + 1) / 2 : count;
            codes.append(RandomBytes(random, stored + (stored & 1)));
            x += count;
        } else if (kind < 7) {
            int const right = pick(width + 2);
            codes.append('\0').append('\2').append(char(right)).append(char(pick(3)));
            x = std::min(x + right, width - 1);
        } else {
            codes.append('\0').append('\0');
            x = 0;
        }
    }
    return codes.append('\0').append('\1');
}

class BmpRowsTest : public PhotoFileTest {
protected:
    // The file of `spec` is read as Qt read it, and its header tells the
    // picture the rows are: a picture with its samples' form, or none.
    void ReadsAsQt(std::string const& what, BmpSpec const& spec) {
        SCOPED_TRACE(what);
        QString const path = Put(QStringLiteral("made.bmp"), MadeBmp(spec));
        std::optional<Samples> const qt = RowsQtGave(path);
        std::optional<Samples> const read = RowsLayerReads(path);
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        ASSERT_EQ(read.has_value(), qt.has_value());
        EXPECT_EQ(header.IsPicture(), qt.has_value());
        if (!qt) return;
        EXPECT_EQ(read->width, qt->width);
        EXPECT_EQ(read->height, qt->height);
        ASSERT_EQ(read->channels, qt->channels);
        EXPECT_EQ(read->samples, qt->samples);
        EXPECT_EQ(header.shape.width, qt->width);
        EXPECT_EQ(header.shape.height, qt->height);
        EXPECT_EQ(header.shape.Channels(), qt->channels);
        ++compared;
    }

    std::mt19937 random{89};
    int compared = 0;
};

TEST_F(BmpRowsTest, EveryPaletteKindGivesTheRowsQtGave) {
    for (quint32 const header : {12u, 40u, 64u, 108u, 124u}) {
        for (int const bits : {1, 4, 8}) {
            int const full = 1 << bits;
            // OS/2's first header has no count of colours: its palettes are
            // whole.
            std::vector<int> counts{full};
            if (header != 12) counts.insert(counts.end(), {1, full / 2 + 1, 256});
            for (int const colours : counts) {
                for (int const height : {7, -7}) {
                    for (bool const gray : {false, true}) {
                        BmpSpec spec{.header = header, .width = 13, .height = height, .bits = bits};
                        spec.palette = gray ? GrayRamp(colours) : RandomPalette(random, colours);
                        spec.paletteAlpha = quint8(random());
                        spec.pixels = RandomRows(random, spec.width, height, bits);
                        ReadsAsQt(testing::PrintToString(
                                      std::vector<int>{int(header), bits, colours, height, gray}),
                                  spec);
                    }
                }
            }
        }
    }
    // A palette past 256 colours, or past the file's end, is refused.
    BmpSpec spec{.width = 4, .height = 2, .bits = 8, .palette = GrayRamp(4)};
    spec.pixels = RandomRows(random, 4, 2, 8);
    spec.coloursUsed = 257;
    ReadsAsQt("257 colours", spec);
    spec.coloursUsed = 200;
    ReadsAsQt("a palette past the end", spec);
    EXPECT_GT(compared, 100);
}

TEST_F(BmpRowsTest, EveryKindOfColourGivesTheRowsQtGave) {
    for (quint32 const header : {12u, 40u, 64u, 108u, 124u}) {
        for (int const bits : {16, 24, 32}) {
            for (int const width : {1, 2, 3, 17}) {
                BmpSpec spec{
                    .header = header, .width = width, .height = width % 2 ? 5 : -5, .bits = bits};
                spec.pixels = RandomRows(random, width, 5, bits);
                // Masks a later header tells of a picture without fields
                // are not read, but for alpha in the fourth byte of 32.
                spec.masks = {0x1fu, 0x3e0u, 0x7c00u, 0xff000000u};
                ReadsAsQt(testing::PrintToString(std::vector<int>{int(header), bits, width}), spec);
                // A few colours the header tells of are not read.
                spec.palette = RandomPalette(random, 3);
                ReadsAsQt("with a palette", spec);
                spec.offset = 14 + header;
                ReadsAsQt("with a palette within its pixels", spec);
            }
        }
    }
    EXPECT_GT(compared, 150);
}

// A mask at random: a run of bits, bits apart, none, or all.
quint32 RandomMask(std::mt19937& random, int bits) {
    switch (random() % 6) {
        case 0:
            return 0;
        case 1:
            return quint32(random()) & (bits == 16 ? 0xffffu : 0xffffffffu);
        case 2:
            return quint32(random()) & quint32(random()) & quint32(random());
        default: {
            int const length = 1 + int(random() % 12);
            int const shift = int(random() % unsigned(bits - std::min(length, bits - 1)));
            return quint32((quint64{1} << length) - 1) << shift;
        }
    }
}

TEST_F(BmpRowsTest, EveryMaskGivesTheRowsQtGave) {
    for (quint32 const header : {40u, 108u, 124u}) {
        for (int const bits : {16, 32}) {
            std::vector<std::array<quint32, 4>> masks{
                {0x7c00u, 0x3e0u, 0x1fu, 0u},
                {0xf800u, 0x7e0u, 0x1fu, 0u},
                {0xf00u, 0xf0u, 0xfu, 0xf000u},
                {0x7c00u, 0x3e0u, 0x1fu, 0x8000u},
                {0xff0000u, 0xff00u, 0xffu, 0xff000000u},
                {0xffu, 0xff00u, 0xff0000u, 0u},
                {0x3ff00000u, 0xffc00u, 0x3ffu, 0xc0000000u},
                {0u, 0u, 0u, 0u},
                {0xffffffffu, 0xff00u, 0xffu, 0u},
                {0xff0000u, 0xff00u, 0xffu, 0xffffffffu},
            };
            for (int i = 0; i < 40; ++i) {
                masks.push_back({RandomMask(random, bits), RandomMask(random, bits),
                                 RandomMask(random, bits), RandomMask(random, bits)});
            }
            for (std::array<quint32, 4> const& mask : masks) {
                BmpSpec spec{.header = header,
                             .width = 9,
                             .height = 4,
                             .bits = bits,
                             .compression = 3,
                             .masks = mask};
                spec.pixels = RandomRows(random, 9, 4, bits);
                ReadsAsQt(testing::PrintToString(std::vector<quint32>{
                              header, quint32(bits), mask[0], mask[1], mask[2], mask[3]}),
                          spec);
            }
        }
    }
    EXPECT_GT(compared, 200);
}

// Codes one at a time: a run, an absolute run, a move, the end of a row,
// the end of the bitmap.
QByteArray RunOf(int count, int index) {
    return QByteArray(1, char(count)) + char(index);
}
QByteArray AbsoluteRun(std::vector<int> const& indices) {
    QByteArray codes("\0", 1);
    codes.append(char(indices.size()));
    for (int const index : indices) codes.append(char(index));
    if (codes.size() % 2) codes.append('\0');
    return codes;
}
QByteArray MoveBy(int right, int up) {
    return QByteArray("\0\2", 2) + char(right) + char(up);
}
QByteArray const kEndOfRow("\0\0", 2);
QByteArray const kEndOfBitmap("\0\1", 2);

TEST_F(BmpRowsTest, EveryRleCodingGivesTheRowsQtGave) {
    struct Codes {
        char const* what;
        QByteArray codes;
    };
    std::vector<int> const sixteen{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<Codes> const rle8{
        {"runs", RunOf(3, 1) + RunOf(3, 2) + kEndOfRow + RunOf(6, 3) + kEndOfRow + RunOf(2, 4) +
                     kEndOfRow + RunOf(1, 5) + kEndOfBitmap},
        {"a run past the row's end", RunOf(9, 1) + kEndOfRow + RunOf(2, 2) + kEndOfBitmap},
        {"runs after the row is full",
         RunOf(6, 1) + RunOf(2, 2) + kEndOfRow + RunOf(1, 3) + kEndOfBitmap},
        {"an absolute run past the row's end",
         AbsoluteRun({1, 2, 3, 4, 5, 6, 7, 8, 9}) + kEndOfRow + RunOf(1, 2) + kEndOfBitmap},
        {"an absolute run of an odd count",
         AbsoluteRun({1, 2, 3}) + AbsoluteRun({4, 5, 6, 7}) + kEndOfBitmap},
        {"a move", RunOf(2, 1) + MoveBy(1, 1) + RunOf(2, 2) + kEndOfBitmap},
        {"a move past the right edge", RunOf(2, 1) + MoveBy(9, 0) + RunOf(2, 2) + RunOf(1, 3) +
                                           kEndOfRow + RunOf(2, 4) + kEndOfBitmap},
        {"a move from a full row", RunOf(6, 1) + MoveBy(0, 1) + RunOf(2, 2) + kEndOfBitmap},
        {"a move past the top", RunOf(2, 1) + MoveBy(0, 9) + RunOf(2, 2) + kEndOfBitmap},
        {"moves past both", MoveBy(1, 6) + MoveBy(0, 2) + RunOf(2, 7) + kEndOfBitmap},
        {"a move then an absolute run",
         RunOf(2, 1) + MoveBy(9, 0) + AbsoluteRun({7, 8, 9}) + kEndOfBitmap},
        {"the end of the bitmap early", RunOf(2, 1) + kEndOfBitmap},
        {"more rows than the picture", RunOf(2, 1) + kEndOfRow + RunOf(2, 2) + kEndOfRow +
                                           RunOf(2, 3) + kEndOfRow + RunOf(2, 4) + kEndOfRow +
                                           RunOf(2, 5) + kEndOfRow + RunOf(2, 6) + kEndOfBitmap},
        {"every row ended, no end of the bitmap", RunOf(2, 1) + kEndOfRow + RunOf(2, 2) +
                                                      kEndOfRow + RunOf(2, 3) + kEndOfRow +
                                                      RunOf(2, 4) + kEndOfRow},
        {"two ends of rows", RunOf(2, 1) + kEndOfRow + kEndOfRow + RunOf(2, 2) + kEndOfBitmap},
        {"indices past the palette", RunOf(3, 200) + AbsoluteRun({201, 2, 255}) + kEndOfBitmap},
        {"a long absolute run", AbsoluteRun(sixteen) + kEndOfBitmap},
    };
    for (Codes const& codes : rle8) {
        for (int const colours : {16, 256}) {
            BmpSpec spec{.width = 6, .height = 4, .bits = 8, .compression = 1};
            spec.palette = RandomPalette(random, colours);
            spec.pixels = codes.codes;
            ReadsAsQt(std::string("RLE8, ") + codes.what, spec);
            spec.palette = GrayRamp(colours);
            ReadsAsQt(std::string("RLE8 gray, ") + codes.what, spec);
        }
    }
    // RLE4: two indices a byte, runs taking turns.
    std::vector<Codes> const rle4{
        {"runs", RunOf(66, 0x31) + kEndOfRow + RunOf(5, 0x21) + kEndOfRow +
                     AbsoluteRun({0x12, 0x34, 0x50}).replace(1, 1, QByteArray(1, 5)) +
                     kEndOfBitmap},
        {"a run past the row's end", RunOf(7, 0x12) + kEndOfBitmap},
        {"an absolute run of an odd count",
         QByteArray("\0\3\x12\x30", 4) + QByteArray("\0\5\x45\x67\x80\0", 6) + kEndOfBitmap},
        {"a move past the right edge",
         RunOf(2, 0x11) + MoveBy(9, 1) + RunOf(3, 0x23) + kEndOfBitmap},
    };
    for (Codes const& codes : rle4) {
        BmpSpec spec{.width = 6, .height = 4, .bits = 4, .compression = 2};
        spec.palette = RandomPalette(random, 16);
        spec.pixels = codes.codes;
        ReadsAsQt(std::string("RLE4, ") + codes.what, spec);
        spec.palette = RandomPalette(random, 5);
        ReadsAsQt(std::string("RLE4 of a short palette, ") + codes.what, spec);
    }
    for (int i = 0; i < 60; ++i) {
        bool const nibbles = i % 2 == 1;
        int const width = 1 + int(random() % 40);
        int const height = 1 + int(random() % 20);
        BmpSpec spec{.width = width,
                     .height = height,
                     .bits = nibbles ? 4 : 8,
                     .compression = nibbles ? 2u : 1u};
        spec.palette = RandomPalette(random, nibbles ? 16 : 1 + int(random() % 256));
        spec.pixels = RandomRle(random, width, height, nibbles);
        ReadsAsQt(testing::PrintToString(std::vector<int>{i, width, height}), spec);
    }
    // A coding for other bits than its own is refused.
    BmpSpec spec{.width = 6, .height = 4, .bits = 4, .compression = 1};
    spec.palette = RandomPalette(random, 16);
    spec.pixels = RunOf(3, 1) + kEndOfBitmap;
    ReadsAsQt("RLE8 of 4 bits", spec);
    spec.bits = 8;
    spec.compression = 2;
    ReadsAsQt("RLE4 of 8 bits", spec);
    EXPECT_GT(compared, 100);
}

// Rows stored from the top, coded in runs, each pixel reached (Qt leaves
// those its codes skip in such a picture as memory held them).
TEST_F(BmpRowsTest, AnRleBitmapStoredFromTheTopGivesTheRowsQtGave) {
    BmpSpec spec{.width = 6, .height = -4, .bits = 8, .compression = 1};
    spec.palette = RandomPalette(random, 256);
    spec.pixels = RunOf(3, 1) + RunOf(3, 2) + kEndOfRow + RunOf(6, 3) + kEndOfRow +
                  AbsoluteRun({4, 5, 6, 7, 8, 9}) + kEndOfRow + RunOf(6, 10) + kEndOfBitmap;
    ReadsAsQt("from the top", spec);
    // Those skipped show the first colour, as in a picture stored from the
    // bottom.
    spec.pixels = RunOf(2, 1) + kEndOfRow + MoveBy(1, 2) + RunOf(1, 2) + kEndOfBitmap;
    QString const path = Put(QStringLiteral("top.bmp"), MadeBmp(spec));
    std::optional<Samples> const read = RowsLayerReads(path);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->channels, 3);
    auto const colour = [&](int x, int y) {
        std::size_t const at = std::size_t(y * 6 + x) * 3;
        return quint32(read->samples[at]) << 16 | quint32(read->samples[at + 1]) << 8 |
               read->samples[at + 2];
    };
    EXPECT_EQ(colour(0, 0), spec.palette[1]);
    EXPECT_EQ(colour(2, 0), spec.palette[0]);
    EXPECT_EQ(colour(1, 3), spec.palette[2]);
    EXPECT_EQ(colour(5, 3), spec.palette[0]);
}

// A run past the end of its row is cut there, in every row: Qt cuts it in
// the bottom row alone, and writes it on into the row below from any other
// (through the padding of its lines, as they lie in its memory).
TEST_F(BmpRowsTest, ARunPastItsRowsEndIsCutThere) {
    for (bool const nibbles : {false, true}) {
        SCOPED_TRACE(nibbles);
        BmpSpec spec{
            .width = 6, .height = 3, .bits = nibbles ? 4 : 8, .compression = nibbles ? 2u : 1u};
        spec.palette = GrayRamp(16);
        // Bottom up: a row of 1, then a run of 2 and an absolute run of 3,
        // each past the row's end, in the two rows above it.
        int const twice = nibbles ? 0x11 : 1;
        spec.pixels = RunOf(6, twice) + kEndOfRow + RunOf(4, twice) + RunOf(9, 2 * twice) +
                      kEndOfRow + RunOf(4, twice) +
                      (nibbles ? QByteArray("\0\x0b\x33\x33\x33\x33\x33\x33", 8)
                               : AbsoluteRun(std::vector<int>(11, 3))) +
                      kEndOfBitmap;
        QString const path = Put(QStringLiteral("past.bmp"), MadeBmp(spec));
        std::optional<Samples> const read = RowsLayerReads(path);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->channels, 1);
        std::vector<unsigned char> const rows{1, 1, 1, 1, 3, 3,  //
                                              1, 1, 1, 1, 2, 2,  //
                                              1, 1, 1, 1, 1, 1};
        EXPECT_EQ(read->samples, rows);
    }
}

// What Qt refuses by the header is refused, and so is what Qt reads here
// as no picture: a bitmap, another coding's number in OS/2's second header
// (its black picture is no picture), embedded JPEG and PNG pictures.
TEST_F(BmpRowsTest, WhatQtRefusesIsRefused) {
    BmpSpec const sound{.width = 4,
                        .height = 2,
                        .bits = 8,
                        .palette = GrayRamp(4),
                        .pixels = RandomRows(random, 4, 2, 8)};
    std::vector<std::pair<char const*, BmpSpec>> refused;
    auto const with = [&](char const* what, std::function<void(BmpSpec&)> const& change) {
        BmpSpec spec = sound;
        change(spec);
        refused.emplace_back(what, spec);
    };
    with("no planes", [](BmpSpec& s) { s.planes = 0; });
    with("two planes", [](BmpSpec& s) { s.planes = 2; });
    with("no width", [](BmpSpec& s) { s.width = 0; });
    with("a width below 0", [](BmpSpec& s) { s.width = -4; });
    with("no height", [](BmpSpec& s) { s.height = 0; });
    with("the lowest height", [](BmpSpec& s) { s.height = INT_MIN; });
    for (int const bits : {0, 2, 64}) {
        with("bits", [bits](BmpSpec& s) { s.bits = bits; });
    }
    for (quint32 const header : {16u, 52u, 56u, 100u, 128u}) {
        with("a header of another size", [header](BmpSpec& s) { s.header = header; });
    }
    for (quint32 const compression : {3u, 4u, 5u, 6u, 11u}) {
        with("another coding", [compression](BmpSpec& s) { s.compression = compression; });
    }
    with("24 bits in fields", [&](BmpSpec& s) {
        s.bits = 24;
        s.compression = 3;
        s.masks = {0xff, 0xff00, 0xff0000, 0};
        s.pixels = RandomRows(random, 4, 2, 24);
    });
    for (quint32 const compression : {4u, 5u, 6u}) {
        with("a JPEG, a PNG or alpha fields", [&, compression](BmpSpec& s) {
            s.header = 124;
            s.bits = 32;
            s.compression = compression;
            s.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
            s.pixels = RandomRows(random, 4, 2, 32);
        });
    }
    for (auto const& [what, spec] : refused) ReadsAsQt(what, spec);

    BmpSpec bitmap = sound;
    bitmap.bits = 1;
    bitmap.palette = {0, 0xffffff};
    bitmap.pixels = RandomRows(random, 4, 2, 1);
    BmpSpec os2Fields{.header = 64, .width = 4, .height = 2, .bits = 32, .compression = 3};
    os2Fields.pixels = RandomRows(random, 4, 2, 32);
    for (BmpSpec const& spec : {bitmap, os2Fields}) {
        QString const path = Put(QStringLiteral("refused.bmp"), MadeBmp(spec));
        EXPECT_EQ(ReadLayerPictureHeader(path).verdict, LayerPictureHeader::Verdict::kNoPicture);
        EXPECT_FALSE(RowsLayerReads(path).has_value());
    }
}

// Qt shows what it has of a file that ends early, the rest black or as it
// was: here such a file is damaged wherever it is cut, its header read all
// the same, and so is an RLE bitmap whose codes stop before its end.
TEST_F(BmpRowsTest, AFileThatEndsEarlyIsDamaged) {
    BmpSpec rows{.width = 7, .height = -5, .bits = 24, .pixels = RandomRows(random, 7, 5, 24)};
    BmpSpec rle{.width = 6,
                .height = 4,
                .bits = 8,
                .compression = 1,
                .palette = RandomPalette(random, 256)};
    rle.pixels = RunOf(6, 1) + kEndOfRow + RunOf(6, 2) + kEndOfRow +
                 AbsoluteRun({1, 2, 3, 4, 5, 6}) + kEndOfRow + RunOf(6, 4) + kEndOfBitmap;
    for (BmpSpec const& spec : {rows, rle}) {
        QByteArray const bytes = MadeBmp(spec);
        QString const path = Put(QStringLiteral("whole.bmp"), bytes);
        ASSERT_TRUE(RowsLayerReads(path).has_value());
        for (qsizetype const cut :
             {qsizetype(1), qsizetype(3), spec.pixels.size() / 2, spec.pixels.size() - 1}) {
            SCOPED_TRACE(cut);
            QString const cutPath = Put(QStringLiteral("cut.bmp"), bytes.left(bytes.size() - cut));
            EXPECT_TRUE(ReadLayerPictureHeader(cutPath).IsPicture());
            EXPECT_FALSE(RowsLayerReads(cutPath).has_value());
        }
    }
    // The last row's codes without its end, nor the bitmap's.
    rle.pixels =
        RunOf(2, 1) + kEndOfRow + RunOf(2, 2) + kEndOfRow + RunOf(2, 3) + kEndOfRow + RunOf(2, 4);
    QString const path = Put(QStringLiteral("open.bmp"), MadeBmp(rle));
    EXPECT_FALSE(RowsLayerReads(path).has_value());
}

// An RLE bitmap is decoded whole before its first row: its codes are heard
// as they are read, as a progressive JPEG's scans are, and what hears them
// may end the decoding (a render's cancel).
TEST_F(BmpRowsTest, AnRleBitmapsCodesAreHeardAndMayBeCancelled) {
    BmpSpec spec{.width = 64, .height = 8, .bits = 8, .compression = 1, .palette = GrayRamp(256)};
    // 16 MB of moves by nothing.
    spec.pixels = MoveBy(0, 0).repeated(1 << 22) + RunOf(64, 9) + kEndOfBitmap;
    QString const path = Put(QStringLiteral("long.bmp"), MadeBmp(spec));
    std::vector<double> heard;
    std::optional<Samples> const read =
        RowsLayerReads(path, [&](double at) { heard.push_back(at); });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->samples[std::size_t(7 * 64)], 9);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_LE(heard.back(), 1.0);
    struct Cancelled {};
    int rows = 0;
    EXPECT_THROW(DecodeLayerPicture(
                     path, INT_MAX, INT_MAX,
                     {[](int, int, PixelOrganization const&) {},
                      [&](unsigned char const*) { ++rows; }, [](double) { throw Cancelled(); }}),
                 Cancelled);
    EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace velmo::test
