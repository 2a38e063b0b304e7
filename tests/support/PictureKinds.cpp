/*
 * Writes test pictures as files in many formats and answers whether the whole file was written.
 * WritePicture converts a given picture to the samples its kind needs, then passes it to Qt's
 * writer or, for what is set by hand here, to the GIF writer, the JPEG writer that adds an Exif
 * turn, or libpng. WritePng takes no picture: it makes its samples from a seed and shares the
 * libpng step with the interlaced kind. The name, suffix and list functions describe the same
 * kinds and have to be kept in step with them.
 */
#include "support/PictureKinds.h"

#include <png.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace velmo::test {

namespace {

// 256 colours: a 6x6x6 cube and 40 grays between its steps.
QList<QRgb> GifPalette() {
    // The cube fills indices 0 to 215, a colour lying at 36r + 6g + b, from black at 0 to white at
    // 215. The grays follow in steps of 6 from 3 to 237.
    QList<QRgb> colours;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) colours << qRgb(r * 51, g * 51, b * 51);
        }
    }
    for (int i = 0; colours.size() < 256; ++i) colours << qRgb(i * 6 + 3, i * 6 + 3, i * 6 + 3);
    return colours;
}

// The rows of a picture of `height` rows in the order an interlaced GIF
// stores them: every eighth from the first, every eighth from the fifth,
// every fourth from the third, then every second from the second.
std::vector<int> InterlacedRows(int height) {
    // Ten rows come out as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9: each row once. In a low
    // picture a pass may have no row at all.
    std::vector<int> rows;
    for (auto const& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = first; y < height; y += step) rows.push_back(y);
    }
    return rows;
}

// A GIF of one image, its codes never wider than 9 bits: a clear code comes
// before the table would grow.
bool WriteGif(QString const& path, QImage const& picture, bool interlaced) {
    // Each pixel becomes an index into the fixed palette, with dithering avoided so that flat
    // areas stay flat.
    QImage const indexed = picture.convertToFormat(QImage::Format_Indexed8, GifPalette(),
                                                   Qt::ThresholdDither | Qt::AvoidDither);
    QByteArray out("GIF89a");
    // GIF stores its numbers low byte first: 300 goes out as 44, 1.
    auto const word = [&](int v) { out.append(char(v & 255)).append(char((v >> 8) & 255)); };
    word(indexed.width());
    word(indexed.height());
    // The flags announce a global table of 256 colours, so exactly 768 bytes of colours must
    // follow. The two zeros are the background index and an unstated pixel aspect.
    out.append(char(0xF7)).append(char(0)).append(char(0));
    for (int i = 0; i < 256; ++i) {
        // A shorter colour table is filled up with black to the announced size.
        QRgb const c = i < indexed.colorCount() ? indexed.color(i) : qRgb(0, 0, 0);
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    // The image descriptor: one image at the corner 0, 0 that covers the whole screen, with no
    // colour table of its own.
    out.append(char(0x2C));
    word(0);
    word(0);
    word(indexed.width());
    word(indexed.height());
    // The 8 is the smallest code size. It makes 256 the clear code and 257 the end code, and has
    // the codes start at 9 bits.
    out.append(char(interlaced ? 0x40 : 0)).append(char(8));
    QByteArray codes;
    unsigned bits = 0;
    int count = 0;
    // Codes are packed from the lowest bit up. Code 256 writes the byte 0 and leaves a single 1
    // bit; a code of 5 after it makes 11, written as the next byte, with 2 bits left over. Fewer
    // than 8 bits ever wait between calls.
    auto const code = [&](unsigned value) {
        bits |= value << count;
        count += 9;
        while (count >= 8) {
            codes.append(char(bits & 255));
            bits >>= 8;
            count -= 8;
        }
    };
    int sinceClear = 0;
    code(256);
    std::vector<int> rows(std::size_t(indexed.height()));
    std::iota(rows.begin(), rows.end(), 0);
    // Only the order of the rows changes; the decoder puts them back by the interlace flag.
    if (interlaced) rows = InterlacedRows(indexed.height());
    for (int const y : rows) {
        for (int x = 0; x < indexed.width(); ++x) {
            // A decoder adds an entry for every code after the first since a clear. After 250
            // pixels it has added 249, numbers 258 to 506, still below the 512 at which codes
            // would widen to 10 bits. The count restarts at 1 because the pixel about to be
            // written is already the first of the new run.
            if (sinceClear++ == 250) {
                code(256);
                sinceClear = 1;
            }
            code(indexed.constScanLine(y)[x]);
        }
    }
    code(257);
    // The last bits go out in a byte filled up with zeros.
    if (count > 0) codes.append(char(bits & 255));
    // A block's length is one byte, so it holds at most 255: 600 bytes of codes go as 255, 255 and
    // 90. The block of length zero after them ends the image, and 0x3B ends the file.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        QByteArray const block = codes.mid(at, 255);
        out.append(char(block.size())).append(block);
    }
    out.append(char(0)).append(char(0x3B));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(out) == out.size();
}

bool WriteWithQt(QString const& path, QImage const& picture, char const* format,
                 bool progressive = false) {
    // The format is named outright, so the path's suffix does not choose it.
    QImageWriter writer(path, format);
    writer.setQuality(92);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture);
}

}  // namespace

// Takes the Exif values 3, 6 and 8, the plain turns; any value but 6 and 8 is stored upside down,
// as 3 needs. A reader that heeds the tag shows the picture as given: one of 40x30 with
// orientation 6 is stored as 30x40.
bool WriteTurnedJpeg(QString const& path, QImage const& picture, int orientation) {
    // Stored as the turn undoes: a quarter clockwise undoes a quarter
    // counter-clockwise.
    int const stored = orientation == 6 ? -90 : orientation == 8 ? 90 : 180;
    // Encoded in memory first, because the Exif block has to be put inside the finished JPEG.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGB32)
             .transformed(QTransform().rotate(stored))
             .save(&encoded, "jpg", 92)) {
        return false;
    }
    // An Exif block of one tag, Orientation, little-endian.
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 24);
    // The orientation is the low byte of a four-byte value. The seven zeros are the rest of it and
    // the four-byte offset saying that no further directory follows, which makes 32 bytes in all.
    exif.append(char(orientation)).append(QByteArray(7, '\0'));
    QByteArray marker("\xff\xe1", 2);
    // The length has its high byte first and counts its own two bytes: 34 for the 32 of the block.
    marker.append(char((exif.size() + 2) >> 8)).append(char((exif.size() + 2) & 255)).append(exif);
    QByteArray jpeg = encoded.data();
    // Placed straight after the two bytes that start every JPEG.
    jpeg.insert(2, marker);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

namespace {

// Writes the rows made below with libpng; nothing here changes after its
// jump point but what libpng holds.
bool WritePngFile(FILE* file, PngSpec const& spec, int width, int height,
                  std::vector<png_color> const& palette, std::vector<png_byte> const& alphas,
                  std::vector<std::vector<png_byte>> const& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error in libpng jumps back here instead of returning, past any destructors on the way.
    // That is why the rows and palettes are made by the caller, which also closes the file on
    // either result.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), spec.depth, spec.type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // What is set from here on must come before png_write_info, which writes these chunks ahead of
    // the samples. Here tRNS carries one alpha for each palette entry; below it names a single
    // colour that counts as transparent.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    if (!alphas.empty()) png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    if (spec.transparent >= 0) {
        png_color_16 colour{};
        // One value fills every channel, as gray pictures read the gray field and colour ones the
        // other three.
        colour.gray = colour.red = colour.green = colour.blue = png_uint_16(spec.transparent);
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    // Only states a gamma in the file; the samples stay as they are.
    if (spec.gamma) png_set_gAMA(png, info, 0.7);
    // Indices past a short palette are written too: Qt reads them somehow.
    png_set_check_for_invalid_index(png, 0);
    png_write_info(png, info);
    // Seven passes for Adam7, otherwise one. Each pass is given all the full rows, and libpng
    // picks out the pixels that belong to it.
    int const passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (auto const& row : rows) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

int ChannelsOf(int type) {
    switch (type) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        // Gray and palette pictures have one sample a pixel.
        default:
            return 1;
    }
}

}  // namespace

bool WritePng(QString const& path, PngSpec const& spec, int width, int height, unsigned seed) {
    // The same spec, size and seed give the same samples, as long as the draws keep their number
    // and order: palette, alphas, then row by row. One more draw anywhere shifts all that come
    // after it.
    std::mt19937 random(seed);
    std::vector<png_color> palette(static_cast<std::size_t>(spec.paletteSize));
    std::vector<png_byte> alphas(static_cast<std::size_t>(spec.paletteAlphas));
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = spec.grayPalette
                         ? png_color{png_byte(i), png_byte(i), png_byte(i)}
                         : png_color{png_byte(random()), png_byte(random()), png_byte(random())};
    }
    for (png_byte& a : alphas) a = png_byte(random());
    int const channels = ChannelsOf(spec.type);
    // The largest sample of the depth, also used as a mask: 1 for 1 bit, 255 for 8, 65535 for 16.
    unsigned const most = (1u << spec.depth) - 1u;
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::vector<png_byte>& row = rows[y];
        // Rounded up to whole bytes: three samples of 4 bits take 2. The zeros matter for the
        // small depths, which only add bits to a byte.
        row.assign(std::size_t((width * channels * spec.depth + 7) / 8), 0);
        for (int i = 0; i < width * channels; ++i) {
            // The smooth samples climb by 31 along a row and by 17 down the rows, wrapping round
            // at the depth's limit.
            unsigned v = spec.smooth ? unsigned(i * 31 + int(y) * 17) & most : random() & most;
            // About seven indices in eight are brought within the palette; the rest stay as drawn
            // and may lie past the end of a short one. The max keeps an empty palette from
            // dividing by zero.
            if (spec.type == PNG_COLOR_TYPE_PALETTE && random() % 8 != 0) {
                v %= unsigned(std::max(spec.paletteSize, 1));
            }
            // Chosen for each sample and not for each pixel. A colour pixel is transparent only
            // when all three samples match, so this draw alone gives about one in 64.
            if (spec.transparent >= 0 && random() % 4 == 0) v = unsigned(spec.transparent) & most;
            if (spec.depth == 16) {
                // PNG stores 16-bit samples high byte first.
                row[std::size_t(2 * i)] = png_byte(v >> 8);
                row[std::size_t(2 * i + 1)] = png_byte(v);
            } else if (spec.depth == 8) {
                row[std::size_t(i)] = png_byte(v);
            } else {
                // The leftmost sample takes the highest bits: at depth 2 the second sample starts
                // at bit 2 and is shifted up by 4, so a 3 becomes 0x30.
                int const bit = i * spec.depth;
                row[std::size_t(bit / 8)] |= png_byte(v << (8 - spec.depth - bit % 8));
            }
        }
    }
    FILE* const file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) return false;
    bool const written = WritePngFile(file, spec, width, height, palette, alphas, rows);
    // fclose stands first so that it runs even when the writing failed, and because the last
    // buffered bytes may fail only there.
    return std::fclose(file) == 0 && written;
}

std::vector<PictureKind> const& EveryPictureKind() {
    // PGM, PPM, XPM and icon are not in this list, so tests that go through it do not meet them. A
    // new kind has to be added by hand.
    static std::vector<PictureKind> const kinds = {
        PictureKind::kJpeg,       PictureKind::kGrayJpeg,
        PictureKind::kTaggedJpeg, PictureKind::kProgressiveJpeg,
        PictureKind::kPng,        PictureKind::kTransparentPng,
        PictureKind::kGrayPng,    PictureKind::kInterlacedPng,
        PictureKind::kPalettePng, PictureKind::kDeepPng,
        PictureKind::kGif,        PictureKind::kInterlacedGif,
        PictureKind::kBmp};
    return kinds;
}

char const* NameOf(PictureKind kind) {
    switch (kind) {
        case PictureKind::kJpeg:
            return "JPEG";
        case PictureKind::kGrayJpeg:
            return "gray JPEG";
        case PictureKind::kTaggedJpeg:
            return "JPEG turned by its file";
        case PictureKind::kProgressiveJpeg:
            return "progressive JPEG";
        case PictureKind::kPng:
            return "PNG";
        case PictureKind::kTransparentPng:
            return "transparent PNG";
        case PictureKind::kGrayPng:
            return "gray PNG";
        case PictureKind::kInterlacedPng:
            return "interlaced PNG";
        case PictureKind::kPalettePng:
            return "palette PNG";
        case PictureKind::kDeepPng:
            return "16-bit PNG";
        case PictureKind::kGif:
            return "GIF";
        case PictureKind::kInterlacedGif:
            return "interlaced GIF";
        case PictureKind::kBmp:
            return "BMP";
        case PictureKind::kPgm:
            return "PGM";
        case PictureKind::kPpm:
            return "PPM";
        case PictureKind::kXpm:
            return "XPM";
        case PictureKind::kIcon:
            return "icon";
    }
    return "";
}

char const* SuffixOf(PictureKind kind) {
    switch (kind) {
        case PictureKind::kJpeg:
        case PictureKind::kGrayJpeg:
        case PictureKind::kTaggedJpeg:
        case PictureKind::kProgressiveJpeg:
            return "jpg";
        case PictureKind::kGif:
        case PictureKind::kInterlacedGif:
            return "gif";
        case PictureKind::kBmp:
            return "bmp";
        case PictureKind::kPgm:
            return "pgm";
        case PictureKind::kPpm:
            return "ppm";
        case PictureKind::kXpm:
            return "xpm";
        case PictureKind::kIcon:
            return "ico";
        // The six PNG kinds end here, and so would a new kind without a case of its own.
        default:
            return "png";
    }
}

bool WritePicture(QString const& path, PictureKind kind, QImage const& picture) {
    // This copy has no alpha, so the kinds written from it are opaque. Those that keep
    // transparency start from the picture itself.
    QImage const colour = picture.convertToFormat(QImage::Format_RGB32);
    switch (kind) {
        case PictureKind::kJpeg:
            return WriteWithQt(path, colour, "jpg");
        case PictureKind::kGrayJpeg:
            return WriteWithQt(path, picture.convertToFormat(QImage::Format_Grayscale8), "jpg");
        case PictureKind::kTaggedJpeg:
            // Orientation 6, so the stored width and height are those of the picture exchanged.
            return WriteTurnedJpeg(path, colour, 6);
        case PictureKind::kProgressiveJpeg:
            return WriteWithQt(path, colour, "jpg", true);
        case PictureKind::kPng:
            return WriteWithQt(path, colour, "png");
        case PictureKind::kTransparentPng:
            return WriteWithQt(path, picture.convertToFormat(QImage::Format_ARGB32), "png");
        case PictureKind::kGrayPng:
            return WriteWithQt(path, picture.convertToFormat(QImage::Format_Grayscale8), "png");
        case PictureKind::kInterlacedPng: {
            // libpng writes it from the picture's own samples, passes and all.
            QImage const rgba = picture.convertToFormat(QImage::Format_RGBA8888);
            std::vector<std::vector<png_byte>> rows;
            for (int y = 0; y < rgba.height(); ++y) {
                png_byte const* const line = rgba.constScanLine(y);
                rows.emplace_back(line, line + std::size_t(rgba.width()) * 4);
            }
            // The depth is left at the default, which has to fit rows of one byte a sample.
            PngSpec spec;
            spec.type = PNG_COLOR_TYPE_RGB_ALPHA;
            spec.interlaced = true;
            FILE* const file = std::fopen(QFile::encodeName(path).constData(), "wb");
            if (!file) return false;
            bool const written =
                WritePngFile(file, spec, rgba.width(), rgba.height(), {}, {}, rows);
            return std::fclose(file) == 0 && written;
        }
        case PictureKind::kPalettePng:
            return WriteWithQt(path,
                               colour.convertToFormat(QImage::Format_Indexed8, GifPalette(),
                                                      Qt::ThresholdDither | Qt::AvoidDither),
                               "png");
        case PictureKind::kDeepPng:
            return WriteWithQt(path, picture.convertToFormat(QImage::Format_RGBA64), "png");
        case PictureKind::kGif:
            return WriteGif(path, colour, false);
        case PictureKind::kInterlacedGif:
            return WriteGif(path, colour, true);
        case PictureKind::kBmp:
            return WriteWithQt(path, colour, "bmp");
        case PictureKind::kPgm:
            return WriteWithQt(path, picture.convertToFormat(QImage::Format_Grayscale8), "pgm");
        case PictureKind::kPpm:
            return WriteWithQt(path, colour, "ppm");
        case PictureKind::kXpm:
            return WriteWithQt(path, colour, "xpm");
        case PictureKind::kIcon:
            return WriteWithQt(path, picture.convertToFormat(QImage::Format_ARGB32), "ico");
    }
    // Reached only by a value that is none of the named kinds.
    return false;
}

}  // namespace velmo::test
