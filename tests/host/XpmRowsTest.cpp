// The project's own reader of XPM files, as a layer reads them: colour
// tables of every form Qt takes (X's names, hex digits of every count,
// "none", each key word, keys repeated or missing, keys of bytes past 127
// or of zero bytes, up to 256 colours and past) and rows short, long and of
// partial keys give, sample for sample, the rows Qt's reader gave a layer;
// what Qt refuses is refused; a table larger than its picture can show is
// refused by the header, with the limit that tells so, before it is read.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/LayerPictureFile.h"
#include "host/LayerSamples.h"

namespace velmo::test {
namespace {

// An XPM file of a first string, colour lines and rows, each quoted.
QByteArray MadeXpm(std::string const& first, std::vector<std::string> const& colours,
                   std::vector<std::string> const& rows) {
    std::string text = "/* XPM */\nstatic char *made[] = {\n\"" + first + "\",\n";
    for (std::string const& line : colours) text += "\"" + line + "\",\n";
    for (std::string const& row : rows) text += "\"" + row + "\",\n";
    return QByteArray::fromStdString(text + "};\n");
}

// Keys of `chars` characters, each a different one of count.
std::vector<std::string> Keys(int count, int chars) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        std::string key;
        for (int c = 0, rest = i; c < chars; ++c, rest /= 90) key += char('#' + rest % 90);
        keys.push_back(key);
    }
    return keys;
}

class XpmRowsTest : public QtLayerRowsTest {
protected:
    void ReadsAsQt(std::string const& what, QByteArray const& file) {
        QtLayerRowsTest::ReadsAsQt(what, QStringLiteral("made.xpm"), file);
    }

    LayerPictureHeader HeaderOf(QByteArray const& file) {
        return ReadLayerPictureHeader(Put(QStringLiteral("told.xpm"), file));
    }

    std::mt19937 random{96};
};

TEST_F(XpmRowsTest, ColourLinesGiveTheColoursQtGave) {
    // Each colour line keys ".", laid over a picture of "." and "#".
    char const* const lines[] = {
        ". c #ff0000",
        ". C #FF0000",
        ". c #abc",
        ". c #123456789abc",
        ". c #fffffffff",
        ". c #ff000080",
        ". c #12345",
        ". c #1234567",
        ". c #12",
        ". c #",
        ". c #zz2222",
        ". c # f f f",
        ". c #ff0000 foo",
        ". c red",
        ". c Light   Gray",
        ". c gray50",
        ". c NavajoWhite3",
        ". c debianred",
        ". c transparent",
        ". c red blue",
        ". c none",
        ". c None x",
        ". c noneX",
        ". c red s x",
        ". c red g4 x",
        ". c red b x",
        ". m white c red",
        ". g red c blue",
        ". g4 red",
        ". m c red",
        ". s foo c #ff0000",
        ". c dark slate gray s x",
        ". g #808080",
        ". c\tred",
        ". c",
        ". s c c red",
        ". c g red",
        ".c red",
        ". x red",
    };
    for (char const* const line : lines) {
        ReadsAsQt(line, MadeXpm("3 2 2 1", {line, "# c #00ff00"}, {".#.", "#.#"}));
    }
    EXPECT_EQ(compared, 35);
}

// X's names as its rgb.txt gives them (with spaces, in mixed case), in
// tables of up to 256 colours, held as indices, and of more, as colours.
TEST_F(XpmRowsTest, EveryNameOfXGivesTheColourQtGave) {
    QFile table(QStringLiteral("/etc/X11/rgb.txt"));
    if (!table.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no /etc/X11/rgb.txt";
    std::vector<std::string> names;
    while (!table.atEnd()) {
        QList<QByteArray> const words = table.readLine().simplified().split(' ');
        if (words.size() < 4 || words[0].startsWith('!')) continue;
        names.push_back(words.mid(3).join(' ').toStdString());
    }
    ASSERT_GT(names.size(), 700u);
    auto const tableOf = [&](std::size_t first, std::size_t count) {
        std::vector<std::string> const keys = Keys(int(count), 2);
        std::vector<std::string> lines;
        std::string row;
        for (std::size_t i = 0; i < count; ++i) {
            lines.push_back(keys[i] + " c " + names[first + i]);
            row += keys[i];
        }
        return MadeXpm(std::to_string(count) + " 1 " + std::to_string(count) + " 2", lines, {row});
    };
    for (std::size_t first = 0; first < names.size(); first += 200) {
        ReadsAsQt("names from " + names[first],
                  tableOf(first, std::min<std::size_t>(200, names.size() - first)));
    }
    ReadsAsQt("every name", tableOf(0, names.size()));
}

TEST_F(XpmRowsTest, KeysAndRowsGiveThePixelsQtGave) {
    std::vector<std::string> const many = Keys(300, 2);
    std::vector<std::string> manyLines;
    std::vector<std::string> manyGray;
    for (int i = 0; i < 300; ++i) {
        manyLines.push_back(many[std::size_t(i)] + " c #" + std::to_string(100000 + 7 * i));
    }
    std::vector<std::string> ramp;
    for (int i = 0; i < 5; ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", i, i, i);
        ramp.push_back(std::string(1, char('a' + i)) + " c " + hex);
    }
    std::vector<std::string> rampWithNone = ramp;
    rampWithNone.push_back("f c None");
    std::vector<std::string> noneAmongMany = manyLines;
    noneAmongMany[5] = many[5] + " c None";
    struct Case {
        std::string what;
        QByteArray file;
    };
    std::string const zero(1, '\0');
    Case const cases[] = {
        {"a key given twice takes the last",
         MadeXpm("2 1 2 1", {". c #ff0000", ". c #00ff00"}, {".."})},
        {"a key not in the table", MadeXpm("2 1 2 1", {". c #ff0000", "# c #00ff00"}, {"#X"})},
        {"a short row", MadeXpm("3 1 2 1", {". c #ff0000", "# c #00ff00"}, {"#"})},
        {"an empty row", MadeXpm("3 1 2 1", {". c #ff0000", "# c #00ff00"}, {""})},
        {"a long row", MadeXpm("2 1 2 1", {". c #ff0000", "# c #00ff00"}, {"#.#.#.#"})},
        {"a key cut short at the end",
         MadeXpm("3 1 3 2", {"aa c red", "bb c blue", "b c green"}, {"bbaab"})},
        {"keys alike in their last four", MadeXpm("2 1 2 5",
                                                  {
                                                      "abcde c #808080",
                                                      "zbcde c #ff0000",
                                                  },
                                                  {"abcdezbcde"})},
        {"keys past 127", MadeXpm("3 1 3 1", {"a c red", "\xe9 c blue", "\x80 c green"},
                                  {"\xe9\x80"
                                   "a"})},
        {"keys of two past 127", MadeXpm("3 1 3 2",
                                         {"aa c red",
                                          "\xe9"
                                          "a c blue",
                                          "a\xe9 c green"},
                                         {"\xe9"
                                          "aa\xe9"
                                          "aa"})},
        {"a key of a zero byte",
         MadeXpm("2 1 2 1", {"a c #808080", zero + " c #ff0000"}, {"a" + zero})},
        {"a zero byte within a key",
         MadeXpm("2 1 2 2", {"b" + zero + " c #808080", "ab c #ff0000"}, {"b" + zero + "ab"})},
        {"a zero byte in a colour",
         MadeXpm("2 1 2 1", {"a c re" + zero + "d", "b c #ff" + zero + "0000"}, {"ab"})},
        {"a key of spaces", MadeXpm("2 1 2 2", {"   c red", " . c blue"},
                                    {"  "
                                     " ."})},
        {"more than 256 colours",
         MadeXpm("300 1 300 2", manyLines, {many[1] + many[299] + "!!" + many[0]})},
        {"more than 256, one none",
         MadeXpm("300 1 300 2", noneAmongMany, {many[1] + many[5] + "!!" + many[2]})},
        {"more than 256, a short row",
         MadeXpm("150 2 300 2", manyLines, {many[7] + many[8].substr(0, 1), many[9]})},
        {"the grays of their indices", MadeXpm("5 1 5 1", ramp, {"edcba"})},
        {"their grays and none", MadeXpm("6 1 6 1", rampWithNone, {"edcbaf"})},
        {"grays not of their indices",
         MadeXpm("4 1 4 1", {ramp[1], ramp[2], ramp[3], ramp[4]}, {"bcde"})},
        {"values after the size",
         MadeXpm(" +2 1 2 1 4 5 XPMEXT", {"a c #808080", "b c #000000"}, {"ab"})},
        {"a row missing", MadeXpm("2 2 2 1", {"a c #808080", "b c #000000"}, {"ab"})},
        {"a colour line missing", MadeXpm("1 1 2 1", {"a c #808080"}, {"a"})},
        {"three values", MadeXpm("2 1 2", {"a c #808080", "b c #000000"}, {"ab"})},
        {"16 characters a pixel", MadeXpm("2 1 2 16", {"a c #808080", "b c #000000"}, {"ab"})},
        {"no colours", MadeXpm("2 1 0 1", {}, {"ab"})},
        {"a side of 32768", MadeXpm("32768 1 1 1", {"a c red"}, {"a"})},
        {"no XPM", "/*XPM*/\n\"1 1 1 1\",\n\"a c red\",\n\"a\"\n"},
        {"a string in the first comment", "/* XPM \"1 1 1 1\" */\n\"a c red\",\n\"a\"\n"},
        {"no closing quote", "/* XPM */\n\"1 1 1 1\",\n\"a c red\",\n\"a"},
    };
    for (Case const& c : cases) ReadsAsQt(c.what, c.file);
    EXPECT_EQ(compared, 21);
}

// Files made at random of keys of one to five characters, any byte but a
// quote, tables of up to 300 colours of every form and rows of any length
// of keys found and not found.
TEST_F(XpmRowsTest, RandomFilesGiveThePixelsQtGave) {
    char const* const colours[] = {"#102030",  "#abc",         "none",
                                   "red",      "Light Gray",   "gray50",
                                   "#1234567", "nosuchcolour", "#ff0000 s x"};
    auto const pick = [&](std::size_t below) { return std::size_t(random() % below); };
    auto const anyKey = [&](int chars) {
        std::string key;
        for (int c = 0; c < chars; ++c) {
            char byte = char(pick(256));
            key += byte == '"' ? 'q' : byte;
        }
        return key;
    };
    for (int file = 0; file < 200; ++file) {
        int const chars = int(1 + pick(5));
        int const count = int(1 + (pick(4) == 0 ? pick(300) : pick(8)));
        int const height = int(1 + pick(4));
        // No more colours than pixels.
        int const width = std::max(int(1 + pick(9)), (count + height - 1) / height);
        std::vector<std::string> keys;
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) {
            keys.push_back(anyKey(chars));
            lines.push_back(keys.back() + " c " + colours[pick(std::size(colours))]);
        }
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0, length = int(pick(width + 3)); x < length; ++x) {
                row += pick(6) == 0 ? anyKey(chars) : keys[pick(keys.size())];
            }
            rows.push_back(row.substr(0, row.size() - (pick(5) == 0 ? pick(chars) : 0)));
        }
        ReadsAsQt("file " + std::to_string(file),
                  MadeXpm(std::to_string(width) + " " + std::to_string(height) + " " +
                              std::to_string(count) + " " + std::to_string(chars),
                          lines, rows));
    }
    EXPECT_EQ(compared, 200);
}

// A table of more colours than its picture can show, or than the limit, is
// refused by the header with the limit's kind and its most before a line of
// it is read (the one of 5,000,000 colours here has none); the table a
// picture is read with is counted as held whole.
TEST_F(XpmRowsTest, TablesLargerThanThePictureAreRefusedByTheirHeader) {
    struct Case {
        char const* first;
        LayerPictureLimit::Kind kind;
        qint64 most;
    };
    Case const cases[] = {
        {"1 1 5000000 4", LayerPictureLimit::Kind::kColours, 1},
        {"10 10 101 2", LayerPictureLimit::Kind::kColours, 100},
        {"6000 6000 65537 4", LayerPictureLimit::Kind::kColours, kLayerPictureColoursAtMost},
        {"6001 6000 2 1", LayerPictureLimit::Kind::kWholePixels, kWholeLayerPicturePixelsAtMost},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.first);
        LayerPictureHeader const header = HeaderOf(MadeXpm(c.first, {}, {}));
        EXPECT_EQ(header.verdict, LayerPictureHeader::Verdict::kTooLarge);
        EXPECT_EQ(header.limit.kind, c.kind);
        EXPECT_EQ(header.limit.most, c.most);
    }
    std::vector<std::string> const keys = Keys(100, 2);
    std::vector<std::string> lines;
    for (std::string const& key : keys) lines.push_back(key + " c red");
    LayerPictureHeader const fits = HeaderOf(MadeXpm("10 10 100 2", lines, {}));
    ASSERT_TRUE(fits.IsPicture());
    EXPECT_GE(fits.shape.wholeBytes, 100 * 8u);
    EXPECT_LE(fits.shape.wholeBytes, 100 * 32u);
}

}  // namespace
}  // namespace velmo::test
