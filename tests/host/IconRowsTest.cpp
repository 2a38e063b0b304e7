// Icons and cursors as a layer reads them: the first picture of each made
// file gives, pixel for pixel, what Qt's QImage::load gives of it (PNG
// pictures of every kind, bitmaps of every depth Qt reads with their masks,
// pictures in every order, a cursor), and what lies outside what its
// directory tells is refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/LayerPictureFile.h"
#include "host/LayerSamples.h"
#include "host/PhotoFiles.h"
#include "platform/ScratchFile.h"
#include "support/PictureKinds.h"

namespace velmo::test {
namespace {

void Append(QByteArray& bytes, quint32 value, int count) {
    for (int i = 0; i < count; ++i) bytes.append(char((value >> (8 * i)) & 255));
}

void AppendBig(QByteArray& bytes, quint32 value) {
    for (int i = 3; i >= 0; --i) bytes.append(char((value >> (8 * i)) & 255));
}

// A picture of an icon file, and the size its directory tells.
struct IconPicture {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};

// An icon (1) or cursor (2) file of the pictures, in their order.
QByteArray MadeIcon(std::vector<IconPicture> const& pictures, int type = 1) {
    QByteArray icon;
    Append(icon, 0, 2);
    Append(icon, quint32(type), 2);
    Append(icon, quint32(pictures.size()), 2);
    quint32 offset = 6 + 16 * quint32(pictures.size());
    for (IconPicture const& picture : pictures) {
        icon.append(char(picture.width & 255)).append(char(picture.height & 255));
        Append(icon, 0, 2);
        Append(icon, 1, 2);
        Append(icon, 32, 2);
        Append(icon, quint32(picture.bytes.size()), 4);
        Append(icon, offset, 4);
        offset += quint32(picture.bytes.size());
    }
    for (IconPicture const& picture : pictures) icon.append(picture.bytes);
    return icon;
}

QByteArray RandomBytes(std::mt19937& random, qsizetype count) {
    QByteArray bytes(count, '\0');
    for (char& byte : bytes) byte = char(random() & 255);
    return bytes;
}

// A bitmap picture: its information header, a palette of `colours` (of
// 8 bits or fewer), its rows at random and its mask of `clear` bits.
enum class Mask { kNone, kRandom, kClear };

IconPicture MadeBitmap(std::mt19937& random, int side, int bits, Mask mask, int colours = 0) {
    QByteArray dib;
    Append(dib, 40, 4);
    Append(dib, quint32(side), 4);
    Append(dib, quint32(2 * side), 4);
    Append(dib, 1, 2);
    Append(dib, quint32(bits), 2);
    Append(dib, 0, 4);
    Append(dib, 0, 4);
    Append(dib, 0, 4);
    Append(dib, 0, 4);
    Append(dib, quint32(colours), 4);
    Append(dib, 0, 4);
    if (bits <= 8) dib.append(RandomBytes(random, 4 * (colours != 0 ? colours : 1 << bits)));
    dib.append(RandomBytes(random, qsizetype((side * bits + 31) / 32 * 4) * side));
    qsizetype const maskBytes = qsizetype((side + 31) / 32 * 4) * side;
    if (mask == Mask::kRandom) dib.append(RandomBytes(random, maskBytes));
    if (mask == Mask::kClear) dib.append(QByteArray(maskBytes, '\xff'));
    return {side, side, dib};
}

// A 32-bit bitmap of 256 x 256 whose pixels are every value of a colour
// sample (across) at every alpha (down), its mask clearing half of them.
IconPicture EveryAlpha() {
    QByteArray dib;
    for (quint32 const value : {40u, 256u, 512u, 1u, 32u, 0u, 0u, 0u, 0u, 0u, 0u}) {
        Append(dib, value, value == 1u || value == 32u ? 2 : 4);
    }
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            dib.append(char(x)).append(char(255 - x)).append(char(x ^ 0x5a)).append(char(y));
        }
    }
    dib.append(QByteArray(32 * 256, '\x55'));
    return {0, 0, dib};
}

QByteArray PngOf(QImage const& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

QImage RandomImage(std::mt19937& random, int width, int height, QImage::Format form) {
    QImage image(width, height, form);
    if (form == QImage::Format_Indexed8) {
        for (int i = 0; i < 200; ++i) image.setColor(i, qRgba(random(), random(), random(), 255));
    }
    for (int y = 0; y < height; ++y) {
        uchar* const line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            line[i] = uchar(form == QImage::Format_Indexed8 ? random() % 200 : random());
        }
    }
    return image;
}

// A PNG file's bytes with `chunks` zTXt chunks of `bytes` compressed
// bytes each after its header.
QByteArray WithTexts(QByteArray png, int chunks, int bytes) {
    QByteArray text("Comment");
    text.append('\0').append('\0');
    std::vector<Bytef> packed(compressBound(uLong(bytes)));
    uLongf length = uLongf(packed.size());
    std::vector<Bytef> const plain(std::size_t(bytes), Bytef('a'));
    compress(packed.data(), &length, plain.data(), uLong(bytes));
    text.append(reinterpret_cast<char const*>(packed.data()), qsizetype(length));
    QByteArray chunk;
    AppendBig(chunk, quint32(text.size()));
    QByteArray const typed = QByteArray("zTXt") + text;
    chunk.append(typed);
    AppendBig(chunk, quint32(crc32(0, reinterpret_cast<Bytef const*>(typed.constData()),
                                   uInt(typed.size()))));
    constexpr qsizetype kAfterHeader = 8 + 25;
    for (int i = 0; i < chunks; ++i) png.insert(kAfterHeader, chunk);
    return png;
}

// A PNG of width x height of one gray, made without holding its pixels.
QByteArray GrayPng(int width, int height) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    auto const chunk = [&png](char const* type, QByteArray const& data) {
        AppendBig(png, quint32(data.size()));
        QByteArray const typed = QByteArray(type) + data;
        png.append(typed);
        AppendBig(png, quint32(crc32(0, reinterpret_cast<Bytef const*>(typed.constData()),
                                     uInt(typed.size()))));
    };
    QByteArray header;
    AppendBig(header, quint32(width));
    AppendBig(header, quint32(height));
    header.append('\x08').append('\0').append('\0').append('\0').append('\0');
    chunk("IHDR", header);
    QByteArray const rows(qsizetype(width + 1) * height, '\0');
    chunk("IDAT", qCompress(rows).mid(4));
    chunk("IEND", {});
    return png;
}

// What QImage::load gives of the file, as a layer takes it.
std::optional<Samples> RowsQtGave(QString const& path) {
    QImage picture;
    if (!picture.load(path)) return std::nullopt;
    return SamplesOf(picture);
}

class IconRowsTest : public PhotoFileTest {
protected:
    // The file's first picture is read as Qt's QImage::load gives it, and
    // its header tells the picture the rows are.
    void ReadsAsQt(std::string const& what, QByteArray const& icon) {
        SCOPED_TRACE(what);
        QString const path = Put(QStringLiteral("made.ico"), icon);
        std::optional<Samples> const qt = RowsQtGave(path);
        ASSERT_TRUE(qt.has_value());
        std::optional<Samples> const read = RowsRead(path);
        ASSERT_TRUE(read.has_value());
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        ASSERT_TRUE(header.IsPicture());
        EXPECT_EQ(read->width, qt->width);
        EXPECT_EQ(read->height, qt->height);
        ASSERT_EQ(read->channels, qt->channels);
        EXPECT_TRUE(read->samples == qt->samples);
        EXPECT_EQ(header.shape.width, qt->width);
        EXPECT_EQ(header.shape.height, qt->height);
        EXPECT_EQ(header.shape.Channels(), qt->channels);
    }

    // The file is no picture, by its header and by its decoding.
    void Refused(std::string const& what, QByteArray const& icon) {
        SCOPED_TRACE(what);
        QString const path = Put(QStringLiteral("made.ico"), icon);
        EXPECT_FALSE(ReadLayerPictureHeader(path).IsPicture());
        EXPECT_FALSE(RowsRead(path).has_value());
    }

    // A PNG libpng writes, as a picture of an icon.
    IconPicture WrittenPng(PngSpec const& spec, int width, int height) {
        QString const path = Path(QStringLiteral("written.png"));
        EXPECT_TRUE(WritePng(path, spec, width, height, unsigned(random())));
        return {width, height, ReadFile(path)};
    }

    std::mt19937 random{96};
};

TEST_F(IconRowsTest, TheFirstPictureGivesTheRowsQtGave) {
    IconPicture const png{0, 0, PngOf(RandomImage(random, 256, 256, QImage::Format_ARGB32))};
    IconPicture const b64 = MadeBitmap(random, 64, 32, Mask::kRandom);
    IconPicture const b32 = MadeBitmap(random, 32, 8, Mask::kRandom);
    IconPicture const b16 = MadeBitmap(random, 16, 4, Mask::kRandom);
    struct Case {
        char const* what;
        std::vector<IconPicture> pictures;
        int type = 1;
    };
    std::vector<Case> const cases{
        {"a PNG of 256 first", {png, b64, b32, b16}},
        {"32 bits first", {b64, b32, b16, png}},
        {"8 bits first", {b32, b16, b64}},
        {"4 bits first", {b16, b64, b32}},
        {"a cursor of 48", {MadeBitmap(random, 48, 32, Mask::kRandom)}, 2},
        {"1 bit", {MadeBitmap(random, 24, 1, Mask::kRandom)}},
        {"24 bits, its mask not shown", {MadeBitmap(random, 20, 24, Mask::kRandom)}},
        {"32 bits, its mask not shown", {MadeBitmap(random, 20, 32, Mask::kClear)}},
        {"32 bits without a mask", {MadeBitmap(random, 20, 32, Mask::kNone)}},
        {"a short palette", {MadeBitmap(random, 30, 8, Mask::kRandom, 5)}},
        {"a long palette of 4 bits", {MadeBitmap(random, 30, 4, Mask::kRandom, 40)}},
        {"every alpha of 32 bits", {EveryAlpha()}},
        {"a gray PNG", {{40, 30, PngOf(RandomImage(random, 40, 30, QImage::Format_Grayscale8))}}},
        {"a palette PNG", {{40, 30, PngOf(RandomImage(random, 40, 30, QImage::Format_Indexed8))}}},
        {"an RGB PNG", {{40, 30, PngOf(RandomImage(random, 40, 30, QImage::Format_RGB32))}}},
        {"a PNG of many texts",
         {{40, 30,
           WithTexts(PngOf(RandomImage(random, 40, 30, QImage::Format_ARGB32)), 100, 500)}}},
    };
    for (Case const& c : cases) ReadsAsQt(c.what, MadeIcon(c.pictures, c.type));
    std::vector<PngSpec> const pngs{
        {"16 bits of RGBA", 6, 16},
        {"interlaced", 2, 8, true},
        {"palette alphas", 3, 8, false, 40, 17},
        {"a gray palette", 3, 8, false, 256, 0, true},
    };
    for (PngSpec const& png : pngs) ReadsAsQt(png.what, MadeIcon({WrittenPng(png, 33, 21)}));
}

// An interlaced PNG picture is held whole as the header counts it, in
// memory or kept aside, giving the same rows.
TEST_F(IconRowsTest, AnInterlacedPngIsCountedWholeAndMayBeKeptAside) {
    QString const path = Put(QStringLiteral("interlaced.ico"),
                             MadeIcon({WrittenPng({"interlaced", 6, 8, true}, 100, 90),
                                       MadeBitmap(random, 16, 32, Mask::kRandom)}));
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    ASSERT_TRUE(header.IsPicture());
    EXPECT_EQ(header.shape.wholeBytes, std::size_t{100 * 90 * 4});
    EXPECT_TRUE(header.shape.HoldsAside());
    platform::ScratchFile aside(Path(QStringLiteral("aside")));
    std::optional<Samples> const kept = RowsRead(path, {}, &aside);
    std::optional<Samples> const held = RowsRead(path);
    ASSERT_TRUE(kept && held);
    EXPECT_TRUE(*kept == *held);
}

TEST_F(IconRowsTest, WhatLiesOutsideItsDirectoryIsRefused) {
    QByteArray const icon = MadeIcon({MadeBitmap(random, 16, 8, Mask::kRandom)});
    auto const changed = [&icon](int at, QByteArray const& bytes) {
        return QByteArray(icon).replace(at, bytes.size(), bytes);
    };
    QByteArray const far("\xff\xff\0\0", 4);
    struct Case {
        char const* what;
        QByteArray icon;
    };
    std::vector<Case> const cases{
        {"no pictures", changed(4, QByteArray("\0\0", 2))},
        {"ending within its directory", icon.left(20)},
        {"a picture past the end", changed(18, far)},
        {"a picture longer than the file", changed(14, far)},
        {"its mask past the picture's bytes", changed(14, QByteArray("\x32\x05\0\0", 4))},
        {"a picture wider than told", changed(6, QByteArray("\x0f", 1))},
        {"a PNG larger than told", MadeIcon({{16, 16, GrayPng(1000, 1000)}})},
        {"16 bits", MadeIcon({MadeBitmap(random, 16, 16, Mask::kRandom)})},
        {"a bitmap's mask cut", MadeIcon({MadeBitmap(random, 16, 8, Mask::kNone)})},
    };
    for (Case const& c : cases) Refused(c.what, c.icon);
}

}  // namespace
}  // namespace velmo::test
