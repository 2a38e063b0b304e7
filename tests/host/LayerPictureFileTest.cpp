// The reader of layer pictures: every PNG through libpng gives the rows Qt
// gave (the pictures drawn before stay as they were), pictures Qt would
// leave out by its own allocation limit are drawn, a progressive JPEG is
// held to its scans and hears a cancel, and memory short is no damage.
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/LayerPictureFile.h"
#include "host/PhotoFiles.h"
#include "platform/ScratchFile.h"
#include "support/AddressSpaceMapped.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"

namespace velmo::test {
namespace {

// A picture's rows as one run of samples, with its channels.
struct Rows {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> samples;
};

// Gray where every pixel is: how a layer holds any picture whose pixels are.
Rows GrayWhereGray(Rows rows) {
    if (rows.channels < 3) return rows;
    for (std::size_t i = 0; i < rows.samples.size(); i += std::size_t(rows.channels)) {
        if (rows.samples[i] != rows.samples[i + 1] || rows.samples[i] != rows.samples[i + 2]) {
            return rows;
        }
    }
    Rows gray{rows.width, rows.height, rows.channels - 2, {}};
    for (std::size_t i = 0; i < rows.samples.size(); i += std::size_t(rows.channels)) {
        gray.samples.push_back(rows.samples[i]);
        if (rows.channels == 4) gray.samples.push_back(rows.samples[i + 3]);
    }
    return gray;
}

// The rows Qt's reader gave a layer before: its picture as it read it, a
// gray palette taken by its luminance, anything else as 32-bit colour; none
// for a bitmap.
std::optional<Rows> RowsQtGives(QString const& path) {
    QImage loaded;
    if (!QImageReader(path).read(&loaded)) return std::nullopt;
    QImage picture;
    switch (loaded.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return std::nullopt;
        case QImage::Format_Grayscale8:
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
            picture = loaded;
            break;
        case QImage::Format_Grayscale16:
            picture = loaded.convertToFormat(QImage::Format_Grayscale8);
            break;
        default:
            picture = loaded.format() == QImage::Format_Indexed8 && loaded.isGrayscale() &&
                              !loaded.hasAlphaChannel()
                          ? loaded
                          : loaded.convertToFormat(loaded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                            : QImage::Format_RGB32);
    }
    bool const gray = picture.format() == QImage::Format_Grayscale8 ||
                      picture.format() == QImage::Format_Indexed8;
    bool const alpha = picture.hasAlphaChannel();
    Rows rows{picture.width(), picture.height(), (gray ? 1 : 3) + (alpha ? 1 : 0), {}};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.format() == QImage::Format_Grayscale8) {
                rows.samples.push_back(picture.constScanLine(y)[x]);
                continue;
            }
            if (picture.format() == QImage::Format_Indexed8) {
                int const index = picture.constScanLine(y)[x];
                QRgb const c = index < picture.colorCount() ? picture.color(index) : qRgb(0, 0, 0);
                rows.samples.push_back(static_cast<unsigned char>(
                    (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5));
                continue;
            }
            QRgb const c = picture.pixel(x, y);
            rows.samples.insert(rows.samples.end(), {static_cast<unsigned char>(qRed(c)),
                                                     static_cast<unsigned char>(qGreen(c)),
                                                     static_cast<unsigned char>(qBlue(c))});
            if (alpha) rows.samples.push_back(static_cast<unsigned char>(qAlpha(c)));
        }
    }
    return rows;
}

std::optional<Rows> RowsDecoded(QString const& path) {
    Rows rows;
    bool const decoded = DecodeLayerPicture(
        path, INT_MAX, INT_MAX,
        {[&](int w, int h, PixelOrganization const& layout) {
             rows = {w, h, layout.totalChannels, {}};
         },
         [&](unsigned char const* row) {
             rows.samples.insert(rows.samples.end(), row, row + rows.width * rows.channels);
         },
         {}});
    if (!decoded) return std::nullopt;
    return rows;
}

using LayerPictureFileTest = PhotoFileTest;

TEST_F(LayerPictureFileTest, EveryPngGivesTheRowsQtGave) {
    std::vector<PngSpec> specs;
    for (bool interlaced : {false, true}) {
        for (int depth : {1, 2, 4, 8, 16}) {
            specs.push_back({"gray", PNG_COLOR_TYPE_GRAY, depth, interlaced});
            int const clear = depth == 16 ? 1000 : (1 << depth) - 2;
            specs.push_back({"gray, a clear value", PNG_COLOR_TYPE_GRAY, depth, interlaced, 0, 0,
                             false, clear});
        }
        for (int depth : {8, 16}) {
            specs.push_back({"gray and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, depth, interlaced});
            specs.push_back({"rgb", PNG_COLOR_TYPE_RGB, depth, interlaced, 0, 0, false, -1, true});
            specs.push_back(
                {"rgb, a clear colour", PNG_COLOR_TYPE_RGB, depth, interlaced, 0, 0, false, 77});
            specs.push_back({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, depth, interlaced});
        }
        for (int depth : {1, 2, 4, 8}) {
            for (int entries : {1, (1 << depth) / 2 + 1, 1 << depth}) {
                specs.push_back({"palette", PNG_COLOR_TYPE_PALETTE, depth, interlaced, entries});
                specs.push_back({"palette with alphas", PNG_COLOR_TYPE_PALETTE, depth, interlaced,
                                 entries, entries / 2 + 1});
                specs.push_back(
                    {"gray palette", PNG_COLOR_TYPE_PALETTE, depth, interlaced, entries, 0, true});
            }
        }
    }
    unsigned seed = 1;
    for (PngSpec const& spec : specs) {
        SCOPED_TRACE(testing::Message() << spec.what << ", " << spec.depth << " bits"
                                        << (spec.interlaced ? ", interlaced" : "") << ", "
                                        << spec.paletteSize << " entries");
        QString const path = Path(QStringLiteral("kind%1.png").arg(seed));
        ASSERT_TRUE(WritePng(path, spec, 37, 19, seed++));
        std::optional<Rows> const qt = RowsQtGives(path);
        std::optional<Rows> const decoded = RowsDecoded(path);
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        ASSERT_EQ(decoded.has_value(), qt.has_value());
        EXPECT_EQ(header.IsPicture(), qt.has_value());
        if (!qt) continue;
        Rows const got = GrayWhereGray(*decoded);
        if (spec.type == PNG_COLOR_TYPE_RGB && spec.depth == 16 && spec.transparent >= 0) {
            // Qt reads three samples a pixel into pixels of four: its rows
            // are the samples shifted, no picture. Here the clear colour is
            // clear.
            ASSERT_EQ(got.channels, 4);
            for (std::size_t i = 3; i < got.samples.size(); i += 4) {
                EXPECT_TRUE(got.samples[i] == 0 || got.samples[i] == 255);
            }
            continue;
        }
        Rows const expected = GrayWhereGray(*qt);
        EXPECT_EQ(got.width, 37);
        EXPECT_EQ(got.height, 19);
        EXPECT_EQ(got.channels, expected.channels);
        EXPECT_EQ(got.samples, expected.samples);
        EXPECT_EQ(header.shape.alpha, decoded->channels % 2 == 0);
    }
}

// A 16-bit PNG of 6000x4000 takes Qt 192 MB, past its allocation limit:
// it was left out without a word. Its rows come one at a time.
TEST_F(LayerPictureFileTest, ASixteenBitPngQtWouldRefuseIsDrawn) {
    QString const path = Path(QStringLiteral("deep.png"));
    PngSpec deep{"deep", PNG_COLOR_TYPE_RGB, 16};
    deep.smooth = true;
    ASSERT_TRUE(WritePng(path, deep, 6000, 4000, 5));
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    ASSERT_TRUE(header.IsPicture());
    EXPECT_EQ(header.shape.wholeBytes, 0u);
    int rows = 0;
    EXPECT_TRUE(DecodeLayerPicture(
        path, INT_MAX, INT_MAX,
        {[](int w, int h, PixelOrganization const&) { EXPECT_EQ(QSize(w, h), QSize(6000, 4000)); },
         [&](unsigned char const*) { ++rows; },
         {}}));
    EXPECT_EQ(rows, 4000);
}

// Pictures of 34 megapixels, within what a layer picture that is neither a
// JPEG nor a PNG may have, are drawn: a BMP, read a row at a time, and a
// GIF of one pixel stored on a background, which Qt took 134 MB to decode.
TEST_F(LayerPictureFileTest, APictureOfEveryKindButJpegAndPngWithinTheLimitsIsDrawn) {
    constexpr int kSide = 5800;
    auto const word = [](std::ofstream& file, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) file.put(char((v >> (8 * i)) & 255));
    };
    QString const bmpPath = Path(QStringLiteral("large.bmp"));
    {
        std::ofstream bmp(QFile::encodeName(bmpPath).toStdString(), std::ios::binary);
        int const rowBytes = (kSide * 3 + 3) / 4 * 4;
        bmp.write("BM", 2);
        for (std::uint32_t const v : {54u + std::uint32_t(rowBytes) * kSide, 0u, 54u, 40u,
                                      std::uint32_t(kSide), std::uint32_t(kSide)}) {
            word(bmp, v, 4);
        }
        word(bmp, 1, 2);
        word(bmp, 24, 2);
        for (std::uint32_t const v : {0u, std::uint32_t(rowBytes) * kSide, 2835u, 2835u, 0u, 0u}) {
            word(bmp, v, 4);
        }
        std::string const row(std::size_t(rowBytes), char(90));
        for (int y = 0; y < kSide; ++y) bmp.write(row.data(), rowBytes);
    }
    QString const gifPath = Path(QStringLiteral("large.gif"));
    {
        std::ofstream gif(QFile::encodeName(gifPath).toStdString(), std::ios::binary);
        gif.write("GIF89a", 6);
        word(gif, kSide, 2);
        word(gif, kSide, 2);
        // A table of two colours, the background the first.
        gif.write("\x80\x00\x00\x5a\x5a\x5a\xff\xff\xff", 9);
        gif.write(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        gif.write("\x02\x02\x44\x01\x00;", 6);
    }
    for (QString const& path : {bmpPath, gifPath}) {
        SCOPED_TRACE(path.toStdString());
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        ASSERT_TRUE(header.IsPicture());
        int rows = 0;
        unsigned char last = 0;
        EXPECT_TRUE(DecodeLayerPicture(path, INT_MAX, INT_MAX,
                                       {[](int, int, PixelOrganization const&) {},
                                        [&](unsigned char const* row) {
                                            ++rows;
                                            last = row[0];
                                        },
                                        {}}));
        EXPECT_EQ(rows, kSide);
        EXPECT_EQ(last, 90);
    }
}

// A picture of the kind of this many pixels a side, written as its file
// stores it: a GIF's header holds no more than 65535 (Qt's other readers
// refuse more than 32767).
QByteArray PictureOfSides(QString const& kind, int width, int height, QString const& path) {
    if (kind == "jpeg") return WithJpegSize(MakeJpeg(JpegSpec()), width, height);
    if (kind == "gif") {
        QByteArray gif("GIF89a");
        for (int const side : {width, height}) gif.append(char(side & 255)).append(char(side >> 8));
        // One pixel stored, on the background of a table of two colours.
        gif.append("\x80\x00\x00\x5a\x5a\x5a\xff\xff\xff", 9);
        gif.append(",\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
        return gif.append("\x02\x02\x44\x01\x00;", 6);
    }
    if (kind == "png") {
        EXPECT_TRUE(WritePng(path, PngSpec{.smooth = true}, width, height, 1));
        return ReadFile(path);
    }
    QImage picture(width, height, QImage::Format_Grayscale8);
    picture.fill(90);
    EXPECT_TRUE(picture.save(path, "bmp"));
    return ReadFile(path);
}

// Every road holds each side of a picture to a JPEG's own bound by its
// header, however few pixels it has: one more is refused before a pixel
// is decoded (a strip millions of pixels wide would be decoded in memory
// and time no plan counts). libjpeg holds a JPEG to 65500, and refuses
// more as it reads the header.
TEST_F(LayerPictureFileTest, EachSideIsHeldToAJpegsBoundByItsHeader) {
    using Verdict = LayerPictureHeader::Verdict;
    struct Case {
        char const* kind;
        int side;
        Verdict verdict;
    };
    constexpr int kMost = 65535;
    std::vector<Case> const cases{
        {"jpeg", 65500, Verdict::kPicture},     {"jpeg", kMost, Verdict::kNoPicture},
        {"gif", kMost, Verdict::kPicture},      {"png", kMost, Verdict::kPicture},
        {"png", kMost + 1, Verdict::kTooLarge}, {"bmp", kMost, Verdict::kPicture},
        {"bmp", kMost + 1, Verdict::kTooLarge},
    };
    for (Case const& c : cases) {
        for (bool const wide : {true, false}) {
            int const width = wide ? c.side : 1;
            int const height = wide ? 1 : c.side;
            SCOPED_TRACE(testing::Message() << c.kind << " " << width << "x" << height);
            QString const name = QStringLiteral("side.%1").arg(QLatin1String(c.kind));
            QString const path =
                Put(name, PictureOfSides(QLatin1String(c.kind), width, height, Path(name)));
            LayerPictureHeader const header = ReadLayerPictureHeader(path);
            ASSERT_EQ(header.verdict, c.verdict);
            if (header.IsPicture()) {
                EXPECT_EQ(header.shape.width, width);
                EXPECT_EQ(header.shape.height, height);
            }
            if (c.verdict != Verdict::kTooLarge) continue;
            EXPECT_EQ(header.limit.kind, LayerPictureLimit::Kind::kSide);
            EXPECT_EQ(header.limit.most, kLayerPictureSideAtMost);
            EXPECT_FALSE(DecodeLayerPicture(path, 1, 1,
                                            {[](int, int, PixelOrganization const&) { FAIL(); },
                                             [](unsigned char const*) { FAIL(); }}));
        }
    }
}

// An 8-bit BMP of gray rows coded in runs (RLE8), as Qt writes none: runs of
// ten pixels a row, then the end of the row; the end of the bitmap last.
QByteArray RleBmp(int width, int height) {
    QByteArray pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 10) {
            pixels.append(char(std::min(10, width - x))).append(char((x + 7 * y) & 255));
        }
        pixels.append('\0').append('\0');
    }
    pixels.append('\0').append('\1');
    QByteArray bmp("BM");
    auto const word = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp.append(char((v >> (8 * i)) & 255));
    };
    std::uint32_t const start = 14 + 40 + 256 * 4;
    word(start + std::uint32_t(pixels.size()), 4);
    word(0, 4);
    word(start, 4);
    for (std::uint32_t const v : {40u, std::uint32_t(width), std::uint32_t(height)}) word(v, 4);
    word(1, 2);
    word(8, 2);
    for (std::uint32_t const v : {1u, std::uint32_t(pixels.size()), 2835u, 2835u, 256u, 0u}) {
        word(v, 4);
    }
    for (int i = 0; i < 256; ++i) word(std::uint32_t(i * 0x010101), 4);
    return bmp + pixels;
}

// Qt's readers of BMP and GIF, and of CMYK JPEGs when Qt decoded those,
// answer a picture for a file that ends early, its missing rows black or
// gray: such a file is damaged wherever it is cut, by whichever reader reads
// it now, and the whole one is read.
TEST_F(LayerPictureFileTest, APictureQtDrewBlackWhereItEndsEarlyIsDamaged) {
    QImage const picture = NoisyPicture(300, 200, QImage::Format_RGB32);
    struct Kind {
        char const* name;
        QByteArray bytes;
    };
    auto const saved = [&](QString const& name, auto write) {
        QString const path = Path(name);
        EXPECT_TRUE(write(path)) << name.toStdString();
        return ReadFile(path);
    };
    JpegSpec cmyk;
    cmyk.width = 300;
    cmyk.height = 200;
    cmyk.components = 4;
    std::vector<Kind> const kinds{
        {"24-bit.bmp", saved("a.bmp", [&](QString const& path) { return picture.save(path); })},
        {"palette.bmp",
         saved("b.bmp",
               [&](QString const& path) {
                   return picture.convertToFormat(QImage::Format_Indexed8).save(path);
               })},
        {"rle.bmp", RleBmp(300, 200)},
        {"gif", saved("c.gif",
                      [&](QString const& path) {
                          return WritePicture(path, PictureKind::kGif, picture);
                      })},
        {"cmyk.jpg", MakeJpeg(cmyk)}};
    for (Kind const& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QString const path = Put(QString::fromLatin1(kind.name), kind.bytes);
        ASSERT_TRUE(ReadLayerPictureHeader(path).IsPicture());
        EXPECT_TRUE(RowsDecoded(path).has_value());
        for (double const kept : {0.95, 0.6, 0.3}) {
            Put(QString::fromLatin1(kind.name),
                kind.bytes.left(qsizetype(kind.bytes.size() * kept)));
            ASSERT_TRUE(ReadLayerPictureHeader(path).IsPicture()) << kept;
            EXPECT_FALSE(RowsDecoded(path).has_value()) << kept;
        }
    }
}

// A progressive JPEG's decoding passes over every block once a scan: a file
// of more scans than its size allows is refused by counting them, before a
// pixel is decoded, as too large, whatever its colours.
TEST_F(LayerPictureFileTest, AProgressiveJpegOfTooManyScansIsRefusedByItsHeader) {
    struct Colours {
        char const* name;
        int components;
        bool ycck;
    };
    for (Colours const& colours : {Colours{"gray", 1, false}, Colours{"rgb", 3, false},
                                   Colours{"cmyk", 4, false}, Colours{"ycck", 4, true}}) {
        SCOPED_TRACE(colours.name);
        JpegSpec spec;
        spec.width = 300;
        spec.height = 200;
        spec.components = colours.components;
        spec.ycck = colours.ycck;
        spec.progressive = true;
        spec.scanPerCoefficient = true;
        QString const path = Put(QStringLiteral("scans.jpg"), MakeJpeg(spec));
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        EXPECT_EQ(header.verdict, LayerPictureHeader::Verdict::kTooLarge);
        EXPECT_EQ(header.limit.kind, LayerPictureLimit::Kind::kScans);
        EXPECT_EQ(header.limit.most, kLayerPictureScansAtMost);
        EXPECT_FALSE(DecodeLayerPicture(path, 1, 1,
                                        {[](int, int, PixelOrganization const&) { FAIL(); },
                                         [](unsigned char const*) {}, [](double) { FAIL(); }}));
    }
}

// A JPEG of any colours is read by the project's own decoder, CMYK and YCCK
// ones too (Qt's reader had none of its bounds): their rows are those Qt
// gave, at the picture's own size as Qt decoded them, so that the pictures
// drawn before stay as they were.
TEST_F(LayerPictureFileTest, EveryJpegColourSpaceGivesTheRowsQtGave) {
    struct Colours {
        char const* name;
        int components;
        bool ycck;
        bool reducible;
    };
    for (Colours const& colours :
         {Colours{"gray", 1, false, true}, Colours{"rgb", 3, false, true},
          Colours{"cmyk", 4, false, false}, Colours{"ycck", 4, true, false}}) {
        for (bool const progressive : {false, true}) {
            SCOPED_TRACE(testing::Message() << colours.name << (progressive ? " progressive" : ""));
            JpegSpec spec;
            spec.width = 301;
            spec.height = 203;
            spec.components = colours.components;
            spec.ycck = colours.ycck;
            spec.progressive = progressive;
            QString const path = Put(QStringLiteral("colours.jpg"), MakeJpeg(spec));
            LayerPictureHeader const header = ReadLayerPictureHeader(path);
            ASSERT_TRUE(header.IsPicture());
            EXPECT_EQ(header.shape.reducible, colours.reducible);
            EXPECT_EQ(header.shape.wholeBytes > 0, progressive);
            std::optional<Rows> const qt = RowsQtGives(path);
            std::optional<Rows> const decoded = RowsDecoded(path);
            ASSERT_TRUE(qt);
            ASSERT_TRUE(decoded);
            Rows const expected = GrayWhereGray(*qt);
            Rows const got = GrayWhereGray(*decoded);
            EXPECT_EQ(got.channels, expected.channels);
            EXPECT_EQ(got.samples, expected.samples);
            // Drawn small, it is decoded at the size its header tells.
            QSize decodedSize;
            EXPECT_TRUE(DecodeLayerPicture(
                path, 40, 30,
                {[&](int w, int h, PixelOrganization const&) { decodedSize = QSize(w, h); },
                 [](unsigned char const*) {},
                 {}}));
            EXPECT_EQ(decodedSize, LayerPictureDecodedSize(header.shape, 40, 30));
        }
    }
}

// The scans of a progressive JPEG are read before its first row: it tells
// how far, only forwards, and what a listener throws meanwhile (a cancel)
// leaves at once.
TEST_F(LayerPictureFileTest, AProgressiveJpegTellsItsScansAndHearsACancel) {
    JpegSpec spec;
    spec.width = 640;
    spec.height = 480;
    spec.progressive = true;
    QString const path = Put(QStringLiteral("progressive.jpg"), MakeJpeg(spec));
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    ASSERT_TRUE(header.IsPicture());
    EXPECT_GT(header.shape.wholeBytes, std::size_t{640} * 480);
    std::vector<double> heard;
    bool started = false;
    EXPECT_TRUE(DecodeLayerPicture(
        path, INT_MAX, INT_MAX,
        {[&](int, int, PixelOrganization const&) { started = true; }, [](unsigned char const*) {},
         [&](double read) {
             EXPECT_FALSE(started);
             heard.push_back(read);
         }}));
    ASSERT_GT(heard.size(), 4u);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_GT(heard.back(), 0.8);
    EXPECT_LE(heard.back(), 1.0);

    struct Cancelled {};
    int told = 0;
    EXPECT_THROW(DecodeLayerPicture(path, INT_MAX, INT_MAX,
                                    {[](int, int, PixelOrganization const&) { FAIL(); },
                                     [](unsigned char const*) {},
                                     [&](double read) {
                                         ++told;
                                         if (read > 0.3) throw Cancelled();
                                     }}),
                 Cancelled);
    EXPECT_LT(told, int(heard.size()));
}

// Memory short while a picture is decoded is told as such, never taken for
// a damaged picture: the blocks of a progressive JPEG and the samples of an
// interlaced PNG, each held whole, in a process allowed little more than it
// holds. Kept aside, they decode there all the same.
TEST_F(LayerPictureFileTest, MemoryShortIsToldAsSuchAndKeptAsideIsNone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps more memory than any limit lets it";
#endif
    JpegSpec spec;
    spec.width = 4000;
    spec.height = 4000;
    spec.progressive = true;
    QString const jpeg = Put(QStringLiteral("large.jpg"), MakeJpeg(spec));
    QString const png = Path(QStringLiteral("interlaced.png"));
    PngSpec interlaced{"interlaced", PNG_COLOR_TYPE_RGB, 8, true};
    interlaced.smooth = true;
    ASSERT_TRUE(WritePng(png, interlaced, 4000, 4000, 9));
    // Decodes in a process allowed what it has mapped, the memory it freed
    // given back first, and a little more: exits 0 decoded, 1 memory short,
    // 2 damaged.
    auto const decodeShort = [](QString const& path, QString const& aside) {
        malloc_trim(0);
        rlimit const limit{test_support::AddressSpaceMapped() + (rlim_t{24} << 20), RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        try {
            std::optional<platform::ScratchFile> file;
            if (!aside.isEmpty()) file.emplace(aside);
            bool const decoded = DecodeLayerPicture(path, INT_MAX, INT_MAX,
                                                    {[](int, int, PixelOrganization const&) {},
                                                     [](unsigned char const*) {},
                                                     {},
                                                     file ? &*file : nullptr});
            _exit(decoded ? 0 : 2);
        } catch (std::bad_alloc const&) {
            _exit(1);
        }
    };
    QString const aside = Path(QStringLiteral("aside"));
    for (QString const& path : {jpeg, png}) {
        EXPECT_EXIT(decodeShort(path, QString()), testing::ExitedWithCode(1), "")
            << path.toStdString();
        EXPECT_EXIT(decodeShort(path, aside), testing::ExitedWithCode(0), "") << path.toStdString();
    }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// Every kind of file a layer meets is read upright, as the picture it holds:
// to the sample where it keeps samples as they were given, within a few
// steps where it compresses them.
TEST_F(LayerPictureFileTest, EveryKindIsReadUprightAsThePictureItHolds) {
    // Smooth, so that a JPEG keeps it, and gray in its left half; the kinds
    // with alpha get one that varies.
    QImage opaque(70, 50, QImage::Format_ARGB32);
    QImage clear(70, 50, QImage::Format_ARGB32);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 70; ++x) {
            int const v = x * 2 + y;
            QRgb const c = x < 35 ? qRgb(v, v, v) : qRgb(v, 255 - v, y * 5);
            opaque.setPixel(x, y, c);
            clear.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), 200 + y));
        }
    }
    // Every kind, and JPEGs turned a half and a quarter back by their files.
    std::vector<std::pair<PictureKind, int>> files;
    for (PictureKind const kind : EveryPictureKind()) files.emplace_back(kind, 6);
    files.emplace_back(PictureKind::kTaggedJpeg, 3);
    files.emplace_back(PictureKind::kTaggedJpeg, 8);
    for (auto const& [kind, orientation] : files) {
        SCOPED_TRACE(testing::Message() << NameOf(kind) << " " << orientation);
        bool const alpha = kind == PictureKind::kTransparentPng ||
                           kind == PictureKind::kInterlacedPng || kind == PictureKind::kDeepPng;
        QImage const& picture = alpha ? clear : opaque;
        QString const path = Path(QStringLiteral("kind.%1").arg(SuffixOf(kind)));
        ASSERT_TRUE(kind == PictureKind::kTaggedJpeg ? WriteTurnedJpeg(path, picture, orientation)
                                                     : WritePicture(path, kind, picture));
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        ASSERT_TRUE(header.IsPicture());
        EXPECT_EQ(QSize(header.shape.width, header.shape.height), QSize(70, 50));
        std::optional<Rows> const rows = RowsDecoded(path);
        ASSERT_TRUE(rows);
        ASSERT_EQ(QSize(rows->width, rows->height), QSize(70, 50));
        bool const gray = kind == PictureKind::kGrayJpeg || kind == PictureKind::kGrayPng;
        ASSERT_EQ(rows->channels, (gray ? 1 : 3) + (alpha ? 1 : 0));
        bool const lossy = kind == PictureKind::kJpeg || kind == PictureKind::kGrayJpeg ||
                           kind == PictureKind::kTaggedJpeg ||
                           kind == PictureKind::kProgressiveJpeg;
        bool const palette = kind == PictureKind::kPalettePng || kind == PictureKind::kGif ||
                             kind == PictureKind::kInterlacedGif;
        int const tolerance = lossy ? 12 : palette ? 64 : 0;
        int worst = 0;
        for (int y = 0; y < 50; ++y) {
            // A gray file holds the gray half as given, the rest as gray.
            for (int x = 0; x < (gray ? 35 : 70); ++x) {
                // A JPEG rings along the edge of the gray half.
                if (lossy && x > 26 && x < 44) continue;
                QRgb const c = picture.pixel(x, y);
                unsigned char const* p =
                    rows->samples.data() + std::size_t((y * 70 + x) * rows->channels);
                int const expected[] = {gray ? qGray(c) : qRed(c), qGreen(c), qBlue(c)};
                for (int k = 0; k < (gray ? 1 : 3); ++k) {
                    worst = std::max(worst, std::abs(p[k] - expected[k]));
                }
                if (alpha) {
                    EXPECT_EQ(p[rows->channels - 1], qAlpha(c));
                }
            }
        }
        EXPECT_LE(worst, tolerance);
    }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

std::optional<Rows> RowsDecodedAside(QString const& path, QString const& aside) {
    platform::ScratchFile file(aside);
    Rows rows;
    LayerPictureRows into{[&](int w, int h, PixelOrganization const& layout) {
                              rows = {w, h, layout.totalChannels, {}};
                          },
                          [&](unsigned char const* row) {
                              rows.samples.insert(rows.samples.end(), row,
                                                  row + rows.width * rows.channels);
                          },
                          {},
                          &file};
    if (!DecodeLayerPicture(path, INT_MAX, INT_MAX, into)) return std::nullopt;
    return rows;
}

// What a decoder holds whole (the blocks of a progressive JPEG, the samples
// of an interlaced PNG, a picture its file turns a quarter, or a half) it
// keeps aside in a scratch file where it is given one: the rows are the
// same, and the folder keeps no file.
TEST_F(LayerPictureFileTest, WhatIsHeldWholeMayBeKeptAsideGivingTheSameRows) {
    QImage const picture = NoisyPicture(150, 97, QImage::Format_RGB32);
    std::vector<QString> paths;
    JpegSpec progressive;
    progressive.width = 300;
    progressive.height = 200;
    progressive.progressive = true;
    paths.push_back(Put(QStringLiteral("progressive.jpg"), MakeJpeg(progressive)));
    PngSpec interlaced{"interlaced", 6, 8, true};
    paths.push_back(Path(QStringLiteral("interlaced.png")));
    ASSERT_TRUE(WritePng(paths.back(), interlaced, 203, 77, 3));
    for (int const orientation : {3, 6, 8}) {
        paths.push_back(Path(QStringLiteral("turned%1.jpg").arg(orientation)));
        ASSERT_TRUE(WriteTurnedJpeg(paths.back(), picture, orientation));
    }
    QString const aside = Path(QStringLiteral("aside"));
    for (QString const& path : paths) {
        SCOPED_TRACE(path.toStdString());
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        ASSERT_TRUE(header.IsPicture());
        EXPECT_TRUE(header.shape.HoldsAside());
        std::optional<Rows> const held = RowsDecoded(path);
        std::optional<Rows> const kept = RowsDecodedAside(path, aside);
        ASSERT_TRUE(held) << "held";
        ASSERT_TRUE(kept) << "kept";
        EXPECT_EQ(kept->width, held->width);
        EXPECT_EQ(kept->samples, held->samples);
        EXPECT_TRUE(QDir(aside).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// A PNG chunk of `claimed` bytes by its length, whose bytes are `body`.
QByteArray PngChunk(char const* type, QByteArray const& body, quint32 claimed) {
    QByteArray chunk;
    for (int shift = 24; shift >= 0; shift -= 8) chunk.append(char((claimed >> shift) & 0xff));
    return chunk + QByteArray(type, 4) + body;
}

// The picture's PNG with an XMP text chunk after its header that claims
// `claimed` bytes: what follows it in the file, its pixels, is all it has.
QByteArray PngClaiming(QByteArray const& png, quint32 claimed) {
    constexpr qsizetype kAfterHeader = 8 + 25;
    return png.left(kAfterHeader) +
           PngChunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22), claimed) +
           png.mid(kAfterHeader);
}

// An icon file of one image, the bytes given, which its directory says are
// `claimed` bytes.
QByteArray Icon(QByteArray const& image, quint32 claimed) {
    QByteArray icon("\0\0\1\0\1\0", 6);
    icon.append("\x10\x10\0\0\1\0\x20\0", 8);
    for (quint32 const v : {claimed, 22u}) {
        for (int i = 0; i < 4; ++i) icon.append(char((v >> (8 * i)) & 0xff));
    }
    return icon + image;
}

// Reads the picture at path as a render does, in a process of its own
// whose peak memory tells what reading held: exits 0 refused holding
// little, 1 read, 2 refused holding much.
[[noreturn]] void ReadHoldingLittle(QString const& path) {
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    bool const read = ReadLayerPictureHeader(path).IsPicture() && RowsDecoded(path).has_value();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    constexpr long kLittleKilobytes = 32 << 10;
    _exit(read ? 1 : after.ru_maxrss - before.ru_maxrss > kLittleKilobytes ? 2 : 0);
}

// A file that claims more bytes than it has is refused by the reader that
// reads its kind, by the header or by the decode as damaged, and no other
// reader tries it: the PNG's claim, which Qt's libpng set aside whole, is
// never held, nor is any other.
TEST_F(LayerPictureFileTest, AFileClaimingMoreThanItHoldsIsRefusedHoldingNothing) {
    constexpr quint32 kClaim = quint32{256} << 20;
    QImage const picture = NoisyPicture(16, 16, QImage::Format_RGB32);
    auto const saved = [&](char const* format) {
        QString const path = Path(QStringLiteral("saved.%1").arg(QLatin1String(format)));
        EXPECT_TRUE(picture.save(path, format)) << format;
        return ReadFile(path);
    };
    QByteArray const png = saved("png");
    QByteArray const bmp = saved("bmp");
    QByteArray const gif = [&] {
        QString const path = Path(QStringLiteral("saved.gif"));
        EXPECT_TRUE(WritePicture(path, PictureKind::kGif, picture));
        return ReadFile(path);
    }();
    JpegSpec cmyk;
    cmyk.components = 4;
    QByteArray const jpeg = MakeJpeg(cmyk);
    struct Claim {
        char const* name;
        QByteArray bytes;
    };
    // A BMP whose rows, a GIF whose image data and an icon whose image lie
    // past the end of the file; a JPEG whose comment does.
    QByteArray bmpRows = bmp;
    bmpRows[22] = char(0xff);
    bmpRows[23] = char(0x3f);
    std::vector<Claim> const claims{
        {"png", PngClaiming(png, kClaim)},
        {"png-icon", Icon(PngClaiming(png, kClaim), quint32(PngClaiming(png, kClaim).size()))},
        {"icon", Icon(png, kClaim)},
        {"bmp", bmpRows},
        {"gif", gif.left(gif.size() - 8)},
        {"cmyk.jpg", jpeg.left(2) + QByteArray("\xff\xfe\xff\xff", 4) + jpeg.mid(2, 1000)},
    };
    for (Claim const& claim : claims) {
        SCOPED_TRACE(claim.name);
        QString const path = Put(QStringLiteral("claim"), claim.bytes);
        EXPECT_EXIT(ReadHoldingLittle(path), testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// The formats Qt names for the kinds a layer reads by readers of its own.
bool ALayerReads(QByteArray const& format) {
    static char const* const kRead[] = {"bmp", "cur", "gif", "ico", "jpeg",
                                        "jpg", "pgm", "png", "ppm", "xpm"};
    return std::any_of(std::begin(kRead), std::end(kRead),
                       [&](char const* read) { return format == read; });
}

// Every kind Qt reads that a layer does not is no picture, as it was when
// Qt's readers were tried on it: X bitmaps and portable bitmaps, whatever
// size their header tells, and a picture as each further writer Qt has
// here writes it (TIFF, WebP, Targa and the like where their plug-ins are
// installed). None is too large, nor is any decoded.
TEST_F(LayerPictureFileTest, AKindQtReadsThatALayerDoesNotIsNoPicture) {
    struct Kind {
        std::string name;
        QByteArray bytes;
    };
    std::vector<Kind> kinds{
        {"x bitmap",
         "#define b_width 8\n#define b_height 2\nstatic unsigned char b_bits[] = {0x0f, 0xf0};\n"},
        {"x bitmap past the pixels of a picture decoded whole",
         "#define b_width 6100\n#define b_height 6000\nstatic char b_bits[] = {0x00};\n"},
        {"x bitmap cut short",
         "#define b_width 8\n#define b_height 2\nstatic unsigned char b_bits[] = {0x0f"},
        {"plain portable bitmap", "P1\n2 2\n0 1\n1 0\n"},
        {"raw portable bitmap", QByteArray("P4\n8 1\n\x55", 9)},
    };
    QImage const picture = NoisyPicture(24, 16, QImage::Format_RGB32);
    for (QByteArray const& format : QImageWriter::supportedImageFormats()) {
        if (ALayerReads(format)) continue;
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        if (QImageWriter(&written, format).write(picture)) {
            kinds.push_back({"written as " + format.toStdString(), written.data()});
        }
    }
    for (Kind const& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QBuffer read;
        read.setData(kind.bytes);
        read.open(QIODevice::ReadOnly);
        // Qt reads it, past any allocation limit of its own.
        int const limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        QByteArray const format = QImageReader(&read).format();
        QImageReader::setAllocationLimit(limit);
        ASSERT_FALSE(format.isEmpty());
        QString const path = Put(QStringLiteral("picture"), kind.bytes);
        LayerPictureHeader const header = ReadLayerPictureHeader(path);
        EXPECT_EQ(header.verdict, LayerPictureHeader::Verdict::kNoPicture);
        EXPECT_EQ(header.limit.kind, LayerPictureLimit::Kind::kNone);
        EXPECT_FALSE(RowsDecoded(path).has_value());
    }
}

}  // namespace
}  // namespace velmo::test
