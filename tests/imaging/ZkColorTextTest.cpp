#include <gtest/gtest.h>

#include <QVariant>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/PseudoRandomSequence.h"
#include "imaging/ZkColor.h"
#include "imaging/ZkColorTestSupport.h"

namespace {

using velmo::test::MakeColor;

// All four components and the space, also those Equals ignores.
void ExpectSame(ZkColor const& actual, ZkColor const& expected) {
    EXPECT_EQ(actual.colorSpace, expected.colorSpace);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(actual.components[k], expected.components[k]) << k;
}

struct WriteCase {
    ZkColor color;
    char const* text;
};

TEST(ZkColorText, WritesTagThenEachValidComponentWithABlank) {
    ZkColor white;
    white.SetRGB(255, 255, 255);
    WriteCase const cases[] = {
        {ZkColor(), "RGB: 192 192 192 "},
        {white, "RGB: 255 255 255 "},
        {MakeColor(kColorSpaceHSB, 359, 10, 20, 99), "HSB: 359 10 20 "},
        {MakeColor(kColorSpaceCMYK, 1, 2, 3, 4), "CMYK: 1 2 3 4 "},
        {MakeColor(kColorSpaceLab, 50, -3, 300, 0), "Lab: 50 -3 300 "},
        {MakeColor(kColorSpaceGray, 7, 8, 9, 10), "Gray: 7 "},
        {MakeColor(static_cast<ColorSpace>(7), 1, 2, 3, 4), "1 2 3 "},
    };
    for (WriteCase const& c : cases) {
        EXPECT_EQ(c.color.GetComponentsAsText(), QString::fromLatin1(c.text));
    }
}

struct ReadCase {
    char const* text;
    ZkColor expected;  // read into RGB 10, 20, 30 with component 3 equal to 40
};

void PrintTo(ReadCase const& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

ZkColor const kStart = MakeColor(kColorSpaceRGB, 10, 20, 30, 40);

class ZkColorTextRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ZkColorTextRead, ReadsTagAndNumbers) {
    ZkColor color = kStart;
    color.SetComponentsFromText(QString::fromUtf8(GetParam().text));
    ExpectSame(color, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ZkColorTextRead,
    testing::Values(
        ReadCase{"RGB: 255 255 255  ", MakeColor(kColorSpaceRGB, 255, 255, 255, 40)},
        ReadCase{"HSB: 359 1 2 ", MakeColor(kColorSpaceHSB, 359, 1, 2, 40)},
        ReadCase{"CMYK: 1 2 3 4 ", MakeColor(kColorSpaceCMYK, 1, 2, 3, 4)},
        ReadCase{"Lab: -5 +6 7", MakeColor(kColorSpaceLab, -5, 6, 7, 40)},
        // Components beyond the new space's count keep their values.
        ReadCase{"Gray: 7", MakeColor(kColorSpaceGray, 7, 20, 30, 40)},
        // A missing number is 0.
        ReadCase{"RGB: 10 20", MakeColor(kColorSpaceRGB, 10, 20, 0, 40)},
        ReadCase{"CMYK:", MakeColor(kColorSpaceCMYK, 0, 0, 0, 0)},
        // At a word that is not a number the stream stops for good.
        ReadCase{"RGB: 5 x 9", MakeColor(kColorSpaceRGB, 5, 0, 0, 40)},
        ReadCase{"RGB: 5 - 9 9", MakeColor(kColorSpaceRGB, 5, 0, 0, 40)},
        ReadCase{"RGB: --5 7 8", MakeColor(kColorSpaceRGB, 0, 0, 0, 40)},
        ReadCase{"RGB: 0x 5 6", MakeColor(kColorSpaceRGB, 0, 0, 0, 40)},
        ReadCase{"RGB: 1 2 3 4 5 junk", MakeColor(kColorSpaceRGB, 1, 2, 3, 40)},
        // Bases by prefix; blanks of any kind between words.
        ReadCase{"RGB: 0x1F 0b101 010", MakeColor(kColorSpaceRGB, 31, 5, 8, 40)},
        ReadCase{"RGB:\t1\n2\r\n 3", MakeColor(kColorSpaceRGB, 1, 2, 3, 40)},
        ReadCase{"  RGB: 1 2 3", MakeColor(kColorSpaceRGB, 1, 2, 3, 40)},
        // Beyond 16 bits only the low 16 bits are kept.
        ReadCase{"RGB: 70000 -70000 65535", MakeColor(kColorSpaceRGB, 4464, -4464, -1, 40)},
        ReadCase{"RGB: 99999999999999999999999 1 2", MakeColor(kColorSpaceRGB, -1, 1, 2, 40)},
        // No tag: the whole colour stays as it was.
        ReadCase{"", kStart}, ReadCase{"   ", kStart}, ReadCase{"rgb: 1 2 3", kStart},
        ReadCase{"RGB:1 2 3", kStart}, ReadCase{"RGB 1 2 3", kStart}, ReadCase{"1 2 3", kStart}));

TEST(ZkColorText, WrittenTextReadsBackForEverySpace) {
    PseudoRandomSequence random(2024);
    for (int space = kColorSpaceRGB; space <= kColorSpaceGray; ++space) {
        for (int i = 0; i < 200; ++i) {
            ZkColor color;
            color.colorSpace = static_cast<ColorSpace>(space);
            for (short& c : color.components) c = static_cast<short>(random.Random(-32768, 32768));
            ZkColor read;
            read.SetComponentsFromText(color.GetComponentsAsText());
            EXPECT_TRUE(read.Equals(color)) << color.GetComponentsAsText().toStdString();
        }
    }
}

// Colour texts arrive in parameter values and setting files as QVariants.
TEST(ZkColorText, TextHeldInAQVariantReadsTheSame) {
    ZkColor color = MakeColor(kColorSpaceCMYK, 1, 2, 3, 4);
    QVariant const stored(color.GetComponentsAsText());
    ZkColor read;
    read.SetComponentsFromText(stored.toString());
    EXPECT_TRUE(read.Equals(color));

    // A missing value converts to an empty text and leaves the default grey.
    ZkColor fromMissing;
    fromMissing.SetComponentsFromText(QVariant().toString());
    ExpectSame(fromMissing, ZkColor());

    // A number stored in place of a colour text has no tag.
    ZkColor fromNumber;
    fromNumber.SetComponentsFromText(QVariant(255).toString());
    ExpectSame(fromNumber, ZkColor());
}

// What a read may do to a colour, whatever the text: keep it, or take a
// tagged space, with the components beyond the space's count untouched.
void ExpectPlausibleRead(QString const& text) {
    ZkColor color = kStart;
    color.SetComponentsFromText(text);
    if (color.colorSpace == kColorSpaceRGB && color.Equals(kStart)) return;
    ASSERT_GE(color.colorSpace, kColorSpaceRGB);
    ASSERT_LE(color.colorSpace, kColorSpaceGray);
    for (int k = color.Channels(); k < 4; ++k) {
        EXPECT_EQ(color.components[k], kStart.components[k]) << text.toStdString();
    }
}

// These run under AddressSanitizer too: the reader must stay inside the text.
TEST(ZkColorTextFuzz, EveryTruncationOfValidTexts) {
    char const* const texts[] = {"CMYK: 12 -34 0x56 0b11 ", "RGB: 255 255 255  ", "Gray: 077",
                                 "Lab: +1 -2 99999999 "};
    for (char const* text : texts) {
        QString const full = QString::fromLatin1(text);
        for (qsizetype n = 0; n <= full.size(); ++n) ExpectPlausibleRead(full.left(n));
    }
}

TEST(ZkColorTextFuzz, RandomTexts) {
    // Fragments that steer the reader into every branch, and raw code units
    // including lone surrogates and NULs.
    std::vector<QString> const fragments = {"RGB:",
                                            "HSB:",
                                            "CMYK:",
                                            "Lab:",
                                            "Gray:",
                                            " ",
                                            "\t",
                                            "\n",
                                            "-",
                                            "+",
                                            "0",
                                            "0x",
                                            "0b",
                                            "0X",
                                            "7",
                                            "65536",
                                            "ff",
                                            "9999999999999999999999999",
                                            "x",
                                            ":",
                                            QString(QChar(0)),
                                            QString(QChar(0xD800)),
                                            QString(QChar(0xDC00)),
                                            QString::fromUtf8("\u0663"),
                                            QString::fromUtf8("\u00a0")};
    PseudoRandomSequence random(7);
    for (int i = 0; i < 5000; ++i) {
        QString text;
        int const parts = random.Random(0, 12);
        for (int p = 0; p < parts; ++p) {
            if (random.Probability(0.8)) {
                text += fragments[random.Random(0, static_cast<int>(fragments.size()))];
            } else {
                text += QChar(static_cast<char16_t>(random.Random(0, 0x10000)));
            }
        }
        ExpectPlausibleRead(text);
    }
}

TEST(ZkColorTextFuzz, HugeTexts) {
    ExpectPlausibleRead(QString("RGB: ") + QString(1 << 20, QChar('9')));
    ExpectPlausibleRead(QString("RGB: ") + QString(1 << 20, QChar(' ')) + "1 2 3");
    ExpectPlausibleRead(QString(1 << 20, QChar('R')));
}

}  // namespace
