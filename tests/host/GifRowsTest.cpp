// The GIF reader a layer reads GIF files with: every GIF Qt's reader drew
// gives, pixel for pixel, the rows Qt gave a layer (a table of made files:
// images within, around and outside their screen, interlaced of every
// height, colour tables global, local, short and missing, transparency,
// codes of every size, codes that end early), what Qt refuses is refused,
// a file that does not hold its image's data whole is no picture, and codes
// past the image's last pixel draw nothing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/LayerPictureFile.h"
#include "host/LayerSamples.h"
#include "host/PhotoFiles.h"

namespace velmo::test {
namespace {

void Append(QByteArray& bytes, int value, int count) {
    for (int i = 0; i < count; ++i) bytes.append(char((value >> (8 * i)) & 255));
}

// LZW codes packed as a GIF's decoder reads them, each as wide as the
// decoder's table then needs.
class Codes {
public:
    explicit Codes(int codeSize) : codeSize(codeSize), width(codeSize + 1) {}

    void Put(int code) {
        bits |= quint64(code) << count;
        count += width;
        while (count >= 8) {
            bytes.append(char(bits & 255));
            bits >>= 8;
            count -= 8;
        }
        if (code == Clear()) {
            width = codeSize + 1;
            next = Clear() + 2;
            first = true;
        } else if (first) {
            first = false;
        } else if (next < 4096 && ++next >= 1 << width && width < 12) {
            ++width;
        }
    }
    QByteArray Bytes() const { return count > 0 ? bytes + char(bits & 255) : bytes; }
    int Clear() const { return 1 << codeSize; }
    int End() const { return Clear() + 1; }

private:
    int const codeSize;
    int width;
    int next = 0;
    bool first = true;
    quint64 bits = 0;
    int count = 0;
    QByteArray bytes;
};

// The codes a GIF's encoder writes for indices, with the end code after them
// or not.
QByteArray LzwCodes(std::vector<int> const& indices, int codeSize, bool end = true) {
    Codes codes(codeSize);
    codes.Put(codes.Clear());
    std::map<std::pair<int, int>, int> table;
    int next = codes.End() + 1;
    int current = -1;
    for (int const index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        if (auto const known = table.find({current, index}); known != table.end()) {
            current = known->second;
            continue;
        }
        codes.Put(current);
        if (next < 4096) {
            table[{current, index}] = next++;
        } else {
            codes.Put(codes.Clear());
            table.clear();
            next = codes.End() + 1;
        }
        current = index;
    }
    if (current >= 0) codes.Put(current);
    if (end) codes.Put(codes.End());
    return codes.Bytes();
}

// Codes of index 0 that fill the table with ever longer runs of it, then
// name its longest entry, about 3,800 pixels, `repeats` times: codes that
// go on far past an image's last pixel.
QByteArray LongestEntryRepeated(int repeats) {
    Codes codes(8);
    codes.Put(codes.Clear());
    codes.Put(0);
    for (int code = codes.End() + 1; code < 4096; ++code) codes.Put(code);
    for (int i = 0; i < repeats; ++i) codes.Put(4095);
    codes.Put(codes.End());
    return codes.Bytes();
}

QByteArray SubBlocks(QByteArray const& data) {
    QByteArray blocks;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        QByteArray const block = data.mid(at, 255);
        blocks.append(char(block.size())).append(block);
    }
    return blocks.append('\0');
}

// What goes into a made GIF of one image.
struct GifSpec {
    int screenWidth = 6;
    int screenHeight = 5;
    // 0xRRGGBB colours; none for no table. A table's size is the power of
    // two it is padded to with black, or `tableBits` where given (also where
    // there is no table).
    std::optional<std::vector<quint32>> screenTable = std::vector<quint32>{};
    int screenTableBits = -1;
    int background = 0;
    std::optional<int> transparent{};
    int left = 0;
    int top = 0;
    int width = 6;
    int height = 5;
    bool interlaced = false;
    std::optional<std::vector<quint32>> imageTable{};
    int codeSize = 8;
    // The image's indices, or its codes as they are.
    std::vector<int> indices{};
    std::optional<QByteArray> codes{};
    // Blocks before the image.
    QByteArray extensions{};
};

int TableBits(std::vector<quint32> const& table, int bits) {
    if (bits >= 0) return bits;
    int size = 0;
    while ((2 << size) < int(table.size()) && size < 7) ++size;
    return size;
}

void AppendTable(QByteArray& bytes, std::vector<quint32> const& table, int bits) {
    for (int i = 0; i < 2 << bits; ++i) {
        quint32 const colour = i < int(table.size()) ? table[std::size_t(i)] : 0;
        bytes.append(char(colour >> 16 & 255)).append(char(colour >> 8 & 255));
        bytes.append(char(colour & 255));
    }
}

QByteArray MadeGif(GifSpec const& spec) {
    QByteArray gif("GIF89a");
    Append(gif, spec.screenWidth, 2);
    Append(gif, spec.screenHeight, 2);
    int const screenBits =
        TableBits(spec.screenTable.value_or(std::vector<quint32>{}), spec.screenTableBits);
    gif.append(char((spec.screenTable ? 0x80 : 0) | screenBits));
    gif.append(char(spec.background)).append('\0');
    if (spec.screenTable) AppendTable(gif, *spec.screenTable, screenBits);
    gif.append(spec.extensions);
    if (spec.transparent) {
        gif.append("\x21\xf9\x04\x01\x00\x00", 6).append(char(*spec.transparent)).append('\0');
    }
    gif.append(',');
    Append(gif, spec.left, 2);
    Append(gif, spec.top, 2);
    Append(gif, spec.width, 2);
    Append(gif, spec.height, 2);
    int const imageBits = spec.imageTable ? TableBits(*spec.imageTable, -1) : 0;
    gif.append(char((spec.imageTable ? 0x80 | imageBits : 0) | (spec.interlaced ? 0x40 : 0)));
    if (spec.imageTable) AppendTable(gif, *spec.imageTable, imageBits);
    gif.append(char(spec.codeSize));
    gif.append(SubBlocks(spec.codes.value_or(LzwCodes(spec.indices, spec.codeSize))));
    return gif.append(';');
}

std::vector<quint32> RandomTable(std::mt19937& random, int count) {
    std::vector<quint32> table(static_cast<std::size_t>(count));
    for (quint32& colour : table) colour = random() & 0xffffff;
    return table;
}

std::vector<int> RandomIndices(std::mt19937& random, int count, int below) {
    std::vector<int> indices(static_cast<std::size_t>(count));
    for (int& index : indices) index = int(random() % unsigned(below));
    return indices;
}

class GifRowsTest : public PhotoFileTest {
protected:
    // The spec's image of its size at random indices up to `below`, on a
    // random screen's table of `colours` where it has an empty one.
    GifSpec Random(GifSpec spec, int colours = 16, int below = 16) {
        if (spec.screenTable && spec.screenTable->empty()) {
            spec.screenTable = RandomTable(random, colours);
        }
        spec.indices = RandomIndices(random, spec.width * spec.height, below);
        return spec;
    }

    QString Made(GifSpec const& spec) { return Put(QStringLiteral("made.gif"), MadeGif(spec)); }

    void ReadsAsQt(std::string const& what, GifSpec const& spec) {
        SCOPED_TRACE(what);
        if (ReadsAsQtRead(Made(spec))) ++compared;
    }

    std::mt19937 random{96};
    int compared = 0;
};

TEST_F(GifRowsTest, ImagesWithinAroundAndOutsideTheirScreenGiveTheRowsQtGave) {
    struct Place {
        char const* what;
        int left, top, width, height;
    };
    std::vector<Place> const places{
        {"the screen", 0, 0, 6, 5},      {"within", 1, 2, 3, 2},
        {"one pixel", 5, 4, 1, 1},       {"wider", 0, 0, 9, 5},
        {"taller", 0, 0, 6, 12},         {"past the right and bottom", 4, 3, 5, 6},
        {"right of it", 6, 0, 3, 5},     {"below it", 0, 5, 6, 3},
        {"far outside", 300, 400, 2, 2},
    };
    for (Place const& place : places) {
        for (bool const interlaced : {false, true}) {
            for (std::optional<int> const transparent : {std::optional<int>{}, std::optional(3)}) {
                for (int const background : {2, 40}) {
                    GifSpec spec{.background = background,
                                 .transparent = transparent,
                                 .left = place.left,
                                 .top = place.top,
                                 .width = place.width,
                                 .height = place.height,
                                 .interlaced = interlaced};
                    ReadsAsQt(testing::PrintToString(std::vector<int>{
                                  interlaced, transparent.value_or(-1), background}) +
                                  place.what,
                              Random(spec));
                }
            }
        }
    }
    EXPECT_EQ(compared, int(places.size()) * 8);
}

// Qt's reader steps through an interlaced image of fewer than five rows
// its own way, and copies each line of its first passes to the rows below
// it that a later pass fills.
TEST_F(GifRowsTest, InterlacedImagesOfEveryHeightGiveTheRowsQtGave) {
    for (int height = 1; height <= 20; ++height) {
        for (int const screenHeight : {height, std::max(1, height - 3), 2}) {
            for (std::optional<int> const transparent : {std::optional<int>{}, std::optional(0)}) {
                GifSpec spec{.screenWidth = 3,
                             .screenHeight = screenHeight,
                             .transparent = transparent,
                             .width = 3,
                             .height = height,
                             .interlaced = true};
                ReadsAsQt(testing::PrintToString(
                              std::vector<int>{height, screenHeight, transparent.value_or(-1)}),
                          Random(spec, 256, 256));
            }
        }
    }
    EXPECT_EQ(compared, 120);
}

TEST_F(GifRowsTest, EveryColourTableGivesTheRowsQtGave) {
    std::vector<quint32> const four = RandomTable(random, 4);
    std::vector<quint32> const many = RandomTable(random, 256);
    struct Tables {
        char const* what;
        std::optional<std::vector<quint32>> screen;
        int screenBits;
        std::optional<std::vector<quint32>> image;
    };
    std::vector<Tables> const tables{
        {"the screen's, of 4 colours", four, -1, {}},
        {"the screen's, of 256 colours", many, -1, {}},
        {"the image's", {}, 2, four},
        {"the image's over the screen's", many, -1, four},
        {"none, the screen telling 4", {}, 1, {}},
        {"none, the screen telling 256", {}, 7, {}},
    };
    for (Tables const& t : tables) {
        for (std::optional<int> const transparent :
             {std::optional<int>{}, std::optional(1), std::optional(4), std::optional(200)}) {
            GifSpec spec{.screenTable = t.screen,
                         .screenTableBits = t.screenBits,
                         .transparent = transparent,
                         .imageTable = t.image};
            // Indices past a short table, and at its size.
            ReadsAsQt(std::string(t.what) + " " + std::to_string(transparent.value_or(-1)),
                      Random(spec, 0, 256));
            // Around a smaller image, Qt fills an image's own table's colour
            // from a table it has not read yet: only where it takes none is
            // it compared.
            spec.left = spec.top = 1;
            spec.width = spec.height = 3;
            bool const unread = t.image && (transparent || t.screen);
            if (!unread) ReadsAsQt(std::string(t.what) + " around", Random(spec, 0, 256));
        }
    }
    EXPECT_EQ(compared, 41);
}

TEST_F(GifRowsTest, EveryCodeSizeAndScreenOfNoSideGiveTheRowsQtGave) {
    for (int codeSize = 2; codeSize <= 8; ++codeSize) {
        GifSpec spec{.codeSize = codeSize};
        ReadsAsQt("code size " + std::to_string(codeSize), Random(spec, 256, 1 << codeSize));
    }
    // A screen of no width or height is as wide or tall as the image
    // reaches.
    ReadsAsQt("no width", Random(GifSpec{.screenWidth = 0, .left = 2, .width = 3}));
    ReadsAsQt("no sides", Random(GifSpec{.screenWidth = 0, .screenHeight = 0, .top = 1}));
    EXPECT_EQ(compared, 9);
}

// Qt's reader takes the last transparent index named before the image, and
// steps over every other extension.
TEST_F(GifRowsTest, ExtensionsBeforeTheImageGiveTheRowsQtGave) {
    QByteArray const comment("\x21\xfe\x05hello\x00", 9);
    QByteArray const loop("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    QByteArray const transparent4("\x21\xf9\x04\x01\x00\x00\x04\x00", 8);
    QByteArray const opaque("\x21\xf9\x04\x04\x0a\x00\x04\x00", 8);
    ReadsAsQt("comment and loop", Random(GifSpec{.extensions = comment + loop}));
    ReadsAsQt("transparent, then opaque", Random(GifSpec{.extensions = transparent4 + opaque}));
    ReadsAsQt("opaque, then transparent", Random(GifSpec{.extensions = opaque + transparent4}));
    EXPECT_EQ(compared, 3);
}

TEST_F(GifRowsTest, CodesThatEndEarlyGiveTheRowsQtGave) {
    for (bool const interlaced : {false, true}) {
        for (std::optional<int> const transparent : {std::optional<int>{}, std::optional(5)}) {
            for (int const given : {0, 1, 7, 20, 31, 40}) {
                GifSpec spec = Random(GifSpec{.transparent = transparent,
                                              .left = 1,
                                              .width = 5,
                                              .height = 9,
                                              .interlaced = interlaced});
                std::vector<int> const some(spec.indices.begin(), spec.indices.begin() + given);
                std::string const what = testing::PrintToString(
                    std::vector<int>{interlaced, transparent.value_or(-1), given});
                // At an end code, and where the sub-blocks end with none.
                spec.codes = LzwCodes(some, spec.codeSize);
                ReadsAsQt(what + " end code", spec);
                spec.codes = LzwCodes(some, spec.codeSize, false);
                ReadsAsQt(what + " no end code", spec);
            }
        }
    }
    EXPECT_EQ(compared, 48);
}

TEST_F(GifRowsTest, AFileWithoutAnImageIsNoPicture) {
    QByteArray const gif = MadeGif(Random(GifSpec{}, 256));
    QString const path = Put(QStringLiteral("no-image.gif"), gif.left(6 + 7 + 3 * 256) + ';');
    EXPECT_FALSE(ReadLayerPictureHeader(path).IsPicture());
    EXPECT_FALSE(RowsRead(path));
    EXPECT_FALSE(RowsQtGave(path));
}

// Qt's reader hands back what it decoded of a file that ends early, its
// other pixels as it leaves them: a layer takes no such file, wherever it
// ends in the image's data, however few pixels show.
TEST_F(GifRowsTest, AFileThatEndsInItsImageDataIsNoPicture) {
    GifSpec spec = Random(GifSpec{.width = 40, .height = 40}, 256, 256);
    for (int const shown : {5, 40}) {
        spec.screenHeight = shown;
        QByteArray const gif = MadeGif(spec);
        QString const whole = Put(QStringLiteral("whole.gif"), gif);
        ASSERT_TRUE(RowsRead(whole));
        qsizetype const data = 6 + 7 + 3 * 256 + 10 + 1;
        for (qsizetype end = data; end < gif.size() - 1; end += 97) {
            SCOPED_TRACE(end);
            QString const path = Put(QStringLiteral("ends.gif"), gif.left(end));
            EXPECT_TRUE(ReadLayerPictureHeader(path).IsPicture());
            EXPECT_FALSE(RowsRead(path));
        }
        // Only the trailer missing: the image is whole.
        EXPECT_TRUE(RowsRead(Put(QStringLiteral("ends.gif"), gif.left(gif.size() - 1))));
    }
}

// Qt's reader decodes an image's codes to their end, drawing those past its
// last pixel below it on a taller screen: here they draw nothing, and the
// image is drawn as Qt drew it without them.
TEST_F(GifRowsTest, CodesPastTheLastPixelDrawNothing) {
    GifSpec spec{.screenWidth = 100, .screenHeight = 100, .width = 100, .height = 100};
    spec.codes = LongestEntryRepeated(3000);
    for (bool const interlaced : {false, true}) {
        spec.interlaced = interlaced;
        spec.screenHeight = 100;
        ReadsAsQt(interlaced ? "interlaced" : "in order", spec);
        // On a taller screen, as Qt drew the image's codes cut at its last
        // pixel.
        spec.screenHeight = 130;
        std::optional<Samples> const read = RowsRead(Made(spec));
        GifSpec cut = spec;
        cut.codes = LzwCodes(std::vector<int>(100 * 100, 0), 8);
        EXPECT_EQ(read, RowsQtGave(Made(cut)));
    }
    EXPECT_EQ(compared, 2);
}

// An interlaced image is held whole as its lines come, counted with its
// header; one that decodes more lines than a picture Qt decodes whole holds
// pixels is refused by its header, however small its screen.
TEST_F(GifRowsTest, WhatDecodingHoldsAndDecodesIsCountedByTheHeader) {
    GifSpec spec = Random(GifSpec{
        .screenWidth = 30, .screenHeight = 20, .width = 30, .height = 20, .interlaced = true});
    LayerPictureHeader const interlaced = ReadLayerPictureHeader(Made(spec));
    ASSERT_TRUE(interlaced.IsPicture());
    EXPECT_GE(interlaced.shape.wholeBytes, std::size_t{30 * 20});
    spec.screenWidth = 10;
    spec.width = 65535;
    spec.screenHeight = spec.height = int(kWholeLayerPicturePixelsAtMost / 65535) + 1;
    spec.codes = QByteArray(1, '\0');
    LayerPictureHeader const wide = ReadLayerPictureHeader(Made(spec));
    EXPECT_EQ(wide.verdict, LayerPictureHeader::Verdict::kTooLarge);
    EXPECT_EQ(wide.limit.kind, LayerPictureLimit::Kind::kWholePixels);
}

}  // namespace
}  // namespace velmo::test
