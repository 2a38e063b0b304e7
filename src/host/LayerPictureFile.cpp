#include "host/LayerPictureFile.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/BmpRows.h"
#include "host/GifRows.h"
#include "host/IconRows.h"
#include "host/JpegCodec.h"
#include "host/LayerPictureOrientation.h"
#include "host/PngRows.h"
#include "host/PnmRows.h"
#include "host/Translate.h"
#include "host/WholePictureLength.h"
#include "host/XpmRows.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"
#include "platform/ScratchPictures.h"

namespace {

// A regular file as Qt's image readers read it: as they ask, a piece at a
// time.
class RegularFileDevice : public QIODevice {
public:
    explicit RegularFileDevice(platform::RegularFile const& file) : bytes(file) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return bytes.Size(); }

protected:
    qint64 readData(char* data, qint64 count) override { return bytes.Read(pos(), data, count); }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    platform::ForwardReader bytes;
};

enum class Road { kJpeg, kPng, kBmp, kIcon, kGif, kPnm, kXpm, kWhole };

// Qt holds a picture it decodes whole at four bytes a pixel, or one for a
// palette or gray picture; a 16-bit one at eight, converted a strip at a
// time.
constexpr int kWholeBytesPerPixel = 4;

// How a file is read, told by its content whatever its name says, with what
// its header gives as stored (not turned).
struct Header {
    Road road = Road::kWhole;
    LayerPictureHeader told;
    // The orientation its file records, where the walk that read its
    // header read it too; 0 where it did not.
    int orientation = 0;
};

PixelOrganization LayoutOf(int channels) {
    bool const gray = channels <= 2;
    return PixelOrganization(gray ? kColorSpaceGray : kColorSpaceRGB, gray ? 1 : 3,
                             channels == 2 || channels == 4);
}

// The most scans a progressive JPEG of this many pixels may have.
int ScansAtMost(qint64 pixels) {
    return int(std::clamp<qint64>(kLayerPictureScanPixelsAtMost / std::max<qint64>(pixels, 1), 1,
                                  kLayerPictureScansAtMost));
}

LayerPictureHeader TooLarge(LayerPictureLimit::Kind kind, qint64 most) {
    return {LayerPictureHeader::Verdict::kTooLarge, {}, {kind, most}};
}

LayerPictureHeader Picture(LayerPictureShape const& shape) {
    return {LayerPictureHeader::Verdict::kPicture, shape, {}};
}

// Qt's image readers may allocate what the pictures they decode whole may
// take within kWholeLayerPicturePixelsAtMost, and no more: its own
// allocation limit, which is Qt's one for the whole program (where only
// layer pictures are read by Qt), is set to that, below the bytes a layer
// picture's file may have.
constexpr int kQtAllocationMegabytes =
    int((kWholeLayerPicturePixelsAtMost * kWholeBytesPerPixel) >> 20) + 1;
static_assert(qint64{kQtAllocationMegabytes} << 20 < kLayerPictureBytesAtMost);

void HoldQtToLayerPictures() {
    static std::once_flag set;
    std::call_once(set, [] { QImageReader::setAllocationLimit(kQtAllocationMegabytes); });
}

// A GIF's logical screen, which Qt decodes it to where it has one: Qt's
// reader may tell the size of its first frame instead.
std::optional<QSize> GifScreen(platform::RegularFile const& file) {
    unsigned char head[10] = {};
    if (file.ReadAt(0, reinterpret_cast<char*>(head), sizeof head) != qint64(sizeof head) ||
        std::memcmp(head, "GIF8", 4) != 0) {
        return std::nullopt;
    }
    QSize const screen(head[6] | head[7] << 8, head[8] | head[9] << 8);
    if (screen.isEmpty()) return std::nullopt;
    return screen;
}

// The first bytes of a file, as many as it has up to `count`.
QByteArray Head(platform::RegularFile const& file, int count) {
    QByteArray head(count, '\0');
    head.resize(std::max<qint64>(file.ReadAt(0, head.data(), count), 0));
    return head;
}

// The orientation of a JPEG that LayerPictureOrientation reads by its
// marker walk (its first marker right after the start of image), read from
// the segments the header's walk passed; 0 for any other.
int JpegOrientation(platform::RegularFile const& file, QByteArray const& head,
                    JpegOrientationLook const& look) {
    if (!head.startsWith("\xFF\xD8\xFF")) return 0;
    platform::ForwardReader bytes(file);
    return look.Orientation(bytes).value_or(1);
}

std::optional<Header> JpegHeader(platform::RegularFile const& file, QByteArray const& head) {
    JpegOrientationLook look;
    std::optional<JpegShape> const jpeg =
        JpegFileShape(file, kLayerPictureScansAtMost,
                      [&look](platform::ForwardReader& bytes, JpegHeaderStep const& segment) {
                          look.Passed(bytes, segment);
                      });
    if (!jpeg || jpeg->colours == PhotoColours::kOther) return {};
    bool const gray = jpeg->colours == PhotoColours::kGrayscale;
    // Qt decoded CMYK at its own size, then scaled: so it stays.
    LayerPictureShape const shape{.width = jpeg->width,
                                  .height = jpeg->height,
                                  .gray = gray,
                                  .reducible = jpeg->colours != PhotoColours::kCmyk,
                                  .scans = jpeg->scans,
                                  .wholeBytes = jpeg->coefficientBytes,
                                  .wholeAside = true};
    qint64 const pixels = qint64{jpeg->width} * jpeg->height;
    if (!jpeg->oneScan && jpeg->scans > ScansAtMost(pixels)) {
        return Header{Road::kJpeg, TooLarge(LayerPictureLimit::Kind::kScans, ScansAtMost(pixels))};
    }
    return Header{Road::kJpeg, Picture(shape), JpegOrientation(file, head, look)};
}

std::optional<Header> PngHeader(platform::RegularFile const& file) {
    std::optional<PngShape> const png = PngFileShape(file);
    if (!png) return {};
    std::size_t const stored = png->interlaced
                                   ? std::size_t(png->width) * std::size_t(png->height) *
                                         std::size_t(png->storedBytesPerPixel)
                                   : 0;
    return Header{Road::kPng, Picture({.width = png->width,
                                       .height = png->height,
                                       .alpha = png->alpha,
                                       .gray = png->gray,
                                       .wholeBytes = stored,
                                       .wholeAside = true})};
}

// BMP files, read row by row by the project's own decoder, which alone
// judges them, and held to the pixels of a picture Qt decodes whole, as the
// limits' words tell of every kind but JPEG and PNG.
std::optional<Header> BmpHeader(platform::RegularFile const& file) {
    std::optional<BmpShape> const bmp = BmpFileShape(file);
    if (!bmp) return {};
    return Header{Road::kBmp, Picture({.width = bmp->width,
                                       .height = bmp->height,
                                       .alpha = bmp->alpha,
                                       .gray = bmp->gray,
                                       .wholeBytes = bmp->wholeBytes})};
}

// Icons and cursors, their first picture read by the project's own PNG or
// BMP decoder, which alone judges it, held to the size their directory
// tells.
std::optional<Header> IconHeader(platform::RegularFile const& file) {
    std::optional<IconShape> const icon = IconFileShape(file);
    if (!icon) return {};
    return Header{Road::kIcon, Picture({.width = icon->width,
                                        .height = icon->height,
                                        .alpha = icon->alpha,
                                        .gray = icon->gray,
                                        .wholeBytes = icon->wholeBytes,
                                        .wholeAside = true})};
}

// GIF files, their first image decoded by giflib as far as it shows, held
// to the pixels of a picture Qt decodes whole, both the screen's and those
// of the image decoded, as the limits' words tell of every kind but JPEG
// and PNG.
std::optional<Header> GifHeader(platform::RegularFile const& file) {
    std::optional<GifShape> const gif = GifFileShape(file);
    if (!gif) return {};
    if (qint64{gif->width} * gif->height > kWholeLayerPicturePixelsAtMost ||
        gif->decodedPixels > kWholeLayerPicturePixelsAtMost) {
        return Header{Road::kGif, TooLarge(LayerPictureLimit::Kind::kWholePixels,
                                           kWholeLayerPicturePixelsAtMost)};
    }
    return Header{Road::kGif, Picture({.width = gif->width,
                                       .height = gif->height,
                                       .alpha = gif->alpha,
                                       .wholeBytes = gif->wholeBytes})};
}

// Gray and colour portable pictures, read row by row by the project's own
// reader (Qt's reads their text a byte at a time), held to the pixels of a
// picture Qt decodes whole as BMP files are; a bitmap is no picture.
std::optional<Header> PnmHeader(platform::RegularFile const& file) {
    std::optional<PnmShape> const pnm = PnmFileShape(file);
    if (!pnm) return {};
    return Header{Road::kPnm,
                  Picture({.width = pnm->width, .height = pnm->height, .gray = pnm->gray})};
}

// The most colours an XPM of this many pixels may have: no more than it
// can show.
int ColoursAtMost(qint64 pixels) {
    return int(std::min<qint64>(pixels, kLayerPictureColoursAtMost));
}

// XPM files, read by the project's own reader, their colour table held to
// the colours the picture can show before it is read.
std::optional<Header> XpmHeader(platform::RegularFile const& file) {
    std::optional<XpmValues> const values = XpmFileValues(file);
    if (!values) return {};
    qint64 const pixels = qint64{values->width} * values->height;
    if (values->colours > ColoursAtMost(pixels)) {
        return Header{Road::kXpm,
                      TooLarge(LayerPictureLimit::Kind::kColours, ColoursAtMost(pixels))};
    }
    if (pixels > kWholeLayerPicturePixelsAtMost) {
        return Header{Road::kXpm, TooLarge(LayerPictureLimit::Kind::kWholePixels,
                                           kWholeLayerPicturePixelsAtMost)};
    }
    std::optional<XpmShape> const xpm = XpmFileShape(file, kLayerPictureColoursAtMost);
    if (!xpm) return {};
    return Header{Road::kXpm, Picture({.width = xpm->width,
                                       .height = xpm->height,
                                       .alpha = xpm->alpha,
                                       .gray = xpm->gray,
                                       .wholeBytes = xpm->wholeBytes})};
}

// The kinds Qt reads that a layer takes from it: X bitmaps, refused as
// bitmaps.
bool QtMayRead(QByteArray const& format) {
    static char const* const kTaken[] = {"xbm"};
    return std::any_of(std::begin(kTaken), std::end(kTaken),
                       [&](char const* kind) { return format == kind; });
}

std::optional<Header> QtHeader(platform::RegularFile const& file) {
    HoldQtToLayerPictures();
    RegularFileDevice device(file);
    QImageReader reader(&device);
    if (!QtMayRead(reader.format())) return {};
    // Qt's reader tells a GIF's size by walking all of it.
    std::optional<QSize> const screen = GifScreen(file);
    QSize const size = screen ? *screen : reader.size();
    if (!reader.canRead() || size.isEmpty()) return {};
    QImage const format(1, 1, reader.imageFormat());
    // A bitmap is no picture a layer draws.
    if (format.format() == QImage::Format_Mono || format.format() == QImage::Format_MonoLSB) {
        return {};
    }
    // Qt holds it whole in the format its reader tells, or in 32 bits where
    // it tells none.
    int const depth = format.isNull() ? 8 * kWholeBytesPerPixel : format.depth();
    std::size_t const whole =
        std::size_t(size.width()) * std::size_t(size.height()) * std::size_t(depth) / 8;
    // Of more bytes a pixel than most (16-bit samples), fewer pixels fit.
    if (whole > std::size_t{kQtAllocationMegabytes} << 20) {
        return Header{Road::kWhole, TooLarge(LayerPictureLimit::Kind::kWholePixels,
                                             kWholeLayerPicturePixelsAtMost)};
    }
    return Header{Road::kWhole, Picture({.width = size.width(),
                                         .height = size.height(),
                                         .alpha = format.hasAlphaChannel(),
                                         .gray = format.isGrayscale(),
                                         .wholeBytes = whole})};
}

// The road a file is read by, named by its first bytes as Qt's readers
// know them: a JPEG, a PNG, a BMP, an icon, a GIF, a portable picture or an
// XPM by the project's own, which alone judges it (Qt's libjpeg and libpng
// have none of its bounds, Qt's BMP and portable readers take a byte at a
// time, its icon reader decodes a PNG picture whole whatever its directory
// tells, its GIF reader decodes every code of an image, and its XPM reader
// builds any colour table its header tells), any other by Qt's.
Road RoadOf(QByteArray const& head) {
    if (head.startsWith("\xFF\xD8")) return Road::kJpeg;
    if (head.startsWith("\x89PNG\r\n\x1A\n")) return Road::kPng;
    if (head.startsWith("BM")) return Road::kBmp;
    if (head.startsWith(QByteArray("\0\0\1\0", 4)) || head.startsWith(QByteArray("\0\0\2\0", 4))) {
        return Road::kIcon;
    }
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return Road::kGif;
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return Road::kPnm;
    if (head.startsWith("/* XPM")) return Road::kXpm;
    return Road::kWhole;
}

Road RoadOf(platform::RegularFile const& file) {
    return RoadOf(Head(file, 8));
}

std::optional<Header> ReadHeader(platform::RegularFile const& file) {
    if (!file.IsOpen() || file.Size() <= 0) return {};
    if (file.Size() > kLayerPictureBytesAtMost) {
        return Header{Road::kWhole,
                      TooLarge(LayerPictureLimit::Kind::kFileBytes, kLayerPictureBytesAtMost)};
    }
    QByteArray const head = Head(file, 8);
    switch (RoadOf(head)) {
        case Road::kJpeg:
            return JpegHeader(file, head);
        case Road::kPng:
            return PngHeader(file);
        case Road::kBmp:
            return BmpHeader(file);
        case Road::kIcon:
            return IconHeader(file);
        case Road::kGif:
            return GifHeader(file);
        case Road::kPnm:
            return PnmHeader(file);
        case Road::kXpm:
            return XpmHeader(file);
        case Road::kWhole:
            break;
    }
    return QtHeader(file);
}

// Refuses a picture past the limits of its road, by its size.
void HoldToLimits(Header& header) {
    LayerPictureShape const& shape = header.told.shape;
    if (!header.told.IsPicture()) return;
    if (shape.width <= 0 || shape.height <= 0) {
        header.told = {};
        return;
    }
    if (std::max(shape.width, shape.height) > kLayerPictureSideAtMost) {
        header.told = TooLarge(LayerPictureLimit::Kind::kSide, kLayerPictureSideAtMost);
        return;
    }
    qint64 const pixels = qint64{shape.width} * shape.height;
    bool const whole = header.road != Road::kJpeg && header.road != Road::kPng;
    if (whole && pixels > kWholeLayerPicturePixelsAtMost) {
        header.told =
            TooLarge(LayerPictureLimit::Kind::kWholePixels, kWholeLayerPicturePixelsAtMost);
    } else if (pixels > kLayerPicturePixelsAtMost) {
        header.told = TooLarge(LayerPictureLimit::Kind::kPixels, kLayerPicturePixelsAtMost);
    }
}

std::optional<Header> ReadHeldHeader(platform::RegularFile const& file) {
    std::optional<Header> header = ReadHeader(file);
    if (!header) return header;
    HoldToLimits(*header);
    // What Qt decodes whole is measured once with its header, which the
    // check before a batch and the render share.
    if (header->road == Road::kWhole && header->told.IsPicture()) {
        header->told.shape.holdsEveryByte = HoldsEveryByteItsHeaderTells(file);
    }
    return header;
}

// The orientation the file of a picture by its header records.
int OrientationOf(platform::RegularFile const& file, Header const& header) {
    return header.orientation != 0 ? header.orientation : LayerPictureOrientation(file);
}

// The header a caller read of the file, as stored (not turned), on the road
// the file's first bytes name now; none for a file past the limit of bytes.
std::optional<Header> HeaderAsRead(platform::RegularFile const& file, LayerPictureShape shape) {
    if (!file.IsOpen() || file.Size() <= 0 || file.Size() > kLayerPictureBytesAtMost) return {};
    if (shape.orientation == 6 || shape.orientation == 8) std::swap(shape.width, shape.height);
    return Header{RoadOf(file), Picture(shape)};
}

// Where a picture's rows come from, as stored (not turned).
class StoredRows {
public:
    virtual ~StoredRows() = default;
    int width = 0;
    int height = 0;
    PixelOrganization layout;
    // The next row; null where the picture is damaged.
    virtual unsigned char const* Next() = 0;
};

// Rows as a stream of the project's own reads them.
template <class Stream>
class StreamedRows : public StoredRows {
public:
    explicit StreamedRows(std::unique_ptr<Stream> stream) : stream(std::move(stream)) {
        width = this->stream->Width();
        height = this->stream->Height();
        layout = LayoutOf(this->stream->Components());
    }
    unsigned char const* Next() override { return stream->Next(); }

private:
    std::unique_ptr<Stream> stream;
};

// The picture in one of the forms rows are filled from (RGB32, ARGB32, a
// gray Indexed8 or Grayscale8), or null for 1-bit pictures. Qt hands gray,
// 16-bit and further formats as themselves; they are converted rather than
// dropped. `whole` decides for a strip of it: a palette is gray by its
// colour table, alpha is the whole picture's.
QImage InReadableForm(QImage const& strip, QImage const& whole) {
    switch (whole.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return QImage();
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Grayscale8:
            return strip;
        case QImage::Format_Grayscale16:
            return strip.convertToFormat(QImage::Format_Grayscale8);
        case QImage::Format_Indexed8:
            if (whole.isGrayscale() && !whole.hasAlphaChannel()) return strip;
            break;
        default:
            break;
    }
    return strip.convertToFormat(whole.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

void FillRow(unsigned char* out, QImage const& picture, int y, PixelOrganization const& layout) {
    int const width = picture.width();
    unsigned char const* line = picture.constScanLine(y);
    if (picture.format() == QImage::Format_Grayscale8) {
        std::copy_n(line, width, out);
        return;
    }
    if (picture.format() == QImage::Format_Indexed8) {
        // Qt keeps indices beyond the colour table as stored and shows them black.
        int const colours = picture.colorCount();
        for (int x = 0; x < width; ++x) {
            QRgb const c = line[x] < colours ? picture.color(line[x]) : qRgb(0, 0, 0);
            out[x] =
                static_cast<unsigned char>((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5);
        }
        return;
    }
    int const channels = layout.totalChannels;
    bool const gray = layout.colorChannels == 1;
    auto const* rgb = reinterpret_cast<QRgb const*>(line);
    for (int x = 0; x < width; ++x, out += channels) {
        QRgb const c = rgb[x];
        out[0] = static_cast<unsigned char>(qRed(c));
        if (!gray) {
            out[1] = static_cast<unsigned char>(qGreen(c));
            out[2] = static_cast<unsigned char>(qBlue(c));
        }
        if (layout.hasAlpha) out[channels - 1] = static_cast<unsigned char>(qAlpha(c));
    }
}

// Whether the file holds every byte its header tells of, as measured with
// the header where it still is a BMP or a GIF: a file written since is told
// by its stamp once decoded (LayerPictureRead), and Qt hands back what such
// a file lacks as black rows, allocating nothing it claims. Any other is
// measured now.
bool HoldsEveryByte(platform::RegularFile const& file, LayerPictureShape const& told) {
    QByteArray const head = Head(file, 4);
    bool const measured = head.startsWith("BM") || head.startsWith("GIF8");
    if (measured && told.holdsEveryByte) return *told.holdsEveryByte;
    return HoldsEveryByteItsHeaderTells(file);
}

// Any picture Qt reads, decoded whole, its rows converted a strip at a time
// as they are asked for.
class QtRows : public StoredRows {
public:
    // False where Qt cannot read it, it is a bitmap, or it ends before what
    // its header tells, whose missing rows Qt would hand back black.
    // `told` is what its header told: its size, for which Qt's GIF reader
    // walks every frame, and its measure.
    bool Read(platform::RegularFile const& file, LayerPictureShape const& told) {
        if (!HoldsEveryByte(file, told)) return false;
        QSize const size(told.width, told.height);
        HoldQtToLayerPictures();
        RegularFileDevice device(file);
        QImageReader reader(&device);
        if (!QtMayRead(reader.format())) return false;
        // Qt tells no shortage of memory from damage: a picture that cannot
        // be held is told as memory short before Qt tries.
        std::size_t const bytes = std::size_t(std::max(size.width(), 0)) *
                                  std::size_t(std::max(size.height(), 0)) *
                                  std::size_t(kWholeBytesPerPixel);
        if (std::unique_ptr<char[]> const room(new (std::nothrow) char[bytes]); !room) {
            throw std::bad_alloc();
        }
        // Some of Qt's readers (BMP) leave the pixels they do not reach (those
        // an RLE bitmap skips) as they find them and still answer a picture:
        // given a cleared one of the size and form they make, they fill it,
        // so that such pixels come out the same every time, however memory
        // stood.
        if (QImage::Format const form = reader.imageFormat();
            size.isValid() && form != QImage::Format_Invalid) {
            picture = QImage(size, form);
            if (picture.isNull()) throw std::bad_alloc();
            picture.fill(0);
        }
        if (!reader.read(&picture) || picture.sizeInBytes() == 0) return false;
        QImage const first = InReadableForm(picture.copy(0, 0, 1, 1), picture);
        if (first.isNull()) return false;
        width = picture.width();
        height = picture.height();
        bool const gray = first.format() == QImage::Format_Grayscale8 ||
                          first.format() == QImage::Format_Indexed8;
        layout = PixelOrganization(gray ? kColorSpaceGray : kColorSpaceRGB, gray ? 1 : 3,
                                   first.hasAlphaChannel());
        row.resize(std::size_t(width) * std::size_t(layout.totalChannels));
        return true;
    }

    unsigned char const* Next() override {
        if (next >= height) return nullptr;
        if (next >= stripTop + strip.height()) {
            stripTop = next;
            strip = InReadableForm(
                picture.copy(0, next, width, std::min(kStripRows, height - next)), picture);
            if (strip.isNull()) throw std::bad_alloc();
        }
        FillRow(row.data(), strip, next - stripTop, layout);
        ++next;
        return row.data();
    }

private:
    static constexpr int kStripRows = 64;
    QImage picture;
    QImage strip;
    int stripTop = 0;
    int next = 0;
    std::vector<unsigned char> row;
};

std::unique_ptr<StoredRows> OpenRows(platform::RegularFile const& file, Header const& header,
                                     int atLeastWidth, int atLeastHeight,
                                     LayerPictureRows const& rows) {
    switch (header.road) {
        case Road::kJpeg:
            // A JPEG the header tells not reducible is decoded at its own size.
            if (!header.told.shape.reducible) atLeastWidth = atLeastHeight = INT_MAX;
            if (auto stream =
                    JpegRowStream::Open(file, atLeastWidth, atLeastHeight, header.told.shape.scans,
                                        rows.scans, rows.aside)) {
                return std::make_unique<StreamedRows<JpegRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kPng:
            if (auto stream = PngRowStream::Open(file, rows.aside)) {
                return std::make_unique<StreamedRows<PngRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kBmp:
            // An RLE bitmap, decoded whole before its first row, is heard
            // as a JPEG's scans are.
            if (auto stream =
                    BmpRowStream::Open(file, kWholeLayerPicturePixelsAtMost, rows.scans)) {
                return std::make_unique<StreamedRows<BmpRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kIcon:
            if (auto stream = IconRowStream::Open(file, rows.aside)) {
                return std::make_unique<StreamedRows<IconRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kGif:
            if (auto stream = GifRowStream::Open(file, kWholeLayerPicturePixelsAtMost)) {
                return std::make_unique<StreamedRows<GifRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kPnm:
            if (auto stream = PnmRowStream::Open(file)) {
                return std::make_unique<StreamedRows<PnmRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kXpm:
            if (auto stream = XpmRowStream::Open(file, kLayerPictureColoursAtMost)) {
                return std::make_unique<StreamedRows<XpmRowStream>>(std::move(stream));
            }
            return nullptr;
        case Road::kWhole:
            // Qt's GIF reader may tell one size and decode another: such a
            // picture is damaged, as what was counted and checked by its
            // header is not what it holds.
            LayerPictureShape const& told = header.told.shape;
            if (auto whole = std::make_unique<QtRows>();
                whole->Read(file, told) &&
                QSize(whole->width, whole->height) == QSize(told.width, told.height)) {
                return whole;
            }
            return nullptr;
    }
    return nullptr;
}

// Every row as stored, into rows.
bool HandOn(StoredRows& stored, LayerPictureRows const& rows) {
    rows.start(stored.width, stored.height, stored.layout);
    for (int y = 0; y < stored.height; ++y) {
        unsigned char const* const row = stored.Next();
        if (!row) return false;
        rows.row(row);
    }
    return true;
}

// Where the turn takes the upright pixel (x, y) from, in a picture stored
// w x h, as Translate places them.
struct Turn {
    int orientation;
    int w;
    int h;

    std::pair<int, int> From(int x, int y) const {
        switch (orientation) {
            case 6:
                return {y, h - 1 - x};
            case 8:
                return {w - 1 - y, x};
            default:
                return {w - 1 - x, h - 1 - y};
        }
    }
};

// An upright row of `count` pixels of Channels samples, gathered from
// `from` on, each pixel `stride` samples from the last.
template <int Channels>
void GatherRow(unsigned char* out, unsigned char const* from, std::ptrdiff_t stride, int count) {
    for (int x = 0; x < count; ++x, out += Channels, from += stride) {
        for (int c = 0; c < Channels; ++c) out[c] = from[c];
    }
}

void GatherRow(unsigned char* out, unsigned char const* from, std::ptrdiff_t stride, int count,
               int channels) {
    switch (channels) {
        case 1:
            return GatherRow<1>(out, from, stride, count);
        case 2:
            return GatherRow<2>(out, from, stride, count);
        case 3:
            return GatherRow<3>(out, from, stride, count);
        default:
            return GatherRow<4>(out, from, stride, count);
    }
}

// Hands on upright rows top..bottom of a turned picture whose stored pixels
// from (left, up) on lie in `pixels`, `rowBytes` bytes a stored row.
void HandOnUpright(Turn const& turn, int top, int bottom, int left, int up,
                   unsigned char const* pixels, std::ptrdiff_t rowBytes, int channels,
                   std::vector<unsigned char>& row, LayerPictureRows const& rows) {
    int const width = turn.orientation == 3 ? turn.w : turn.h;
    auto const at = [&](int x, int y) {
        auto const [fx, fy] = turn.From(x, y);
        return pixels + std::ptrdiff_t(fy - up) * rowBytes + std::ptrdiff_t(fx - left) * channels;
    };
    for (int y = top; y < bottom; ++y) {
        unsigned char const* const first = at(0, y);
        std::ptrdiff_t const stride = width > 1 ? at(1, y) - first : 0;
        GatherRow(row.data(), first, stride, width, channels);
        rows.row(row.data());
    }
}

// The rows of a picture whose file records a turn: held whole as stored,
// then handed on upright, each row gathered from where the turn takes it.
bool HandOnTurned(StoredRows& stored, int orientation, LayerPictureRows const& rows) {
    Image<unsigned char> held(stored.layout, IntRect(0, 0, stored.width, stored.height));
    std::size_t const rowBytes = std::size_t(stored.width) * std::size_t(held.pixelStep);
    for (int y = 0; y < stored.height; ++y) {
        unsigned char const* const row = stored.Next();
        if (!row) return false;
        std::copy_n(row, rowBytes, held.At(0, y));
    }
    IntRect const upright = UprightBounds(held.Bounds(), orientation);
    Turn const turn{orientation, stored.width, stored.height};
    std::vector<unsigned char> row(std::size_t(upright.Width()) * std::size_t(held.pixelStep));
    rows.start(upright.Width(), upright.Height(), stored.layout);
    HandOnUpright(turn, 0, upright.Height(), 0, 0, held.Data(), held.rowStep, held.pixelStep, row,
                  rows);
    return true;
}

// The same, the picture as stored kept aside in a scratch file: by columns
// for a quarter turn, whose upright rows are its columns, a strip of them
// read at a time; by rows for a half turn.
bool HandOnTurnedAside(StoredRows& stored, int orientation, LayerPictureRows const& rows) {
    int const w = stored.width;
    int const h = stored.height;
    int const channels = stored.layout.totalChannels;
    bool const quarter = orientation == 6 || orientation == 8;
    platform::ScratchPictures aside(*rows.aside);
    platform::ScratchPictures::Writer writer(aside, w, h, channels, quarter);
    if (!writer.Opened()) aside.Throw();
    for (int y = 0; y < h; ++y) {
        unsigned char const* const row = stored.Next();
        if (!row) return false;
        if (!writer.Push(row)) aside.Throw();
    }
    platform::ScratchPictures::Place place;
    if (!writer.Finish(place)) aside.Throw();
    Turn const turn{orientation, w, h};
    int const uprightWidth = quarter ? h : w;
    int const uprightHeight = quarter ? w : h;
    // The stored columns (quarter) or the stored row (half) the upright rows
    // from `top` on are taken from.
    int const band = quarter ? platform::ScratchPictures::kStripColumns : 1;
    std::vector<unsigned char> read;
    std::vector<unsigned char> row(std::size_t(uprightWidth) * std::size_t(channels));
    rows.start(uprightWidth, uprightHeight, stored.layout);
    for (int top = 0; top < uprightHeight; top += band) {
        int const bottom = std::min(uprightHeight, top + band);
        // Every stored pixel these rows take lies in one rectangle.
        auto const [x0, y0] = turn.From(0, top);
        auto const [x1, y1] = turn.From(uprightWidth - 1, bottom - 1);
        int const left = std::min(x0, x1);
        int const up = std::min(y0, y1);
        int const right = std::max(x0, x1) + 1;
        int const down = std::max(y0, y1) + 1;
        std::size_t const stride = std::size_t(right - left) * std::size_t(channels);
        read.resize(stride * std::size_t(down - up));
        if (!aside.Read(place, left, up, right, down, read.data(), stride)) aside.Throw();
        HandOnUpright(turn, top, bottom, left, up, read.data(), std::ptrdiff_t(stride), channels,
                      row, rows);
    }
    return true;
}

}  // namespace

LayerPictureHeader ReadLayerPictureHeader(QString const& path) {
    return ReadLayerPictureHeader(platform::RegularFile(path));
}

LayerPictureHeader ReadLayerPictureHeader(platform::RegularFile const& file) {
    std::optional<Header> header = ReadHeldHeader(file);
    if (!header) return {};
    if (!header->told.IsPicture()) return header->told;
    LayerPictureShape& shape = header->told.shape;
    int const orientation = OrientationOf(file, *header);
    shape.orientation = orientation;
    if (orientation == 6 || orientation == 8) std::swap(shape.width, shape.height);
    // A picture turned by its file is held whole at the size it is decoded
    // at to be turned.
    if (TurnsUpright(orientation)) shape.bytesPerDecodedPixel = shape.Channels();
    return header->told;
}

bool DecodeLayerPicture(QString const& path, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows) {
    return DecodeLayerPicture(platform::RegularFile(path), atLeastWidth, atLeastHeight, rows);
}

bool DecodeLayerPicture(platform::RegularFile const& file, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows) {
    std::optional<Header> const header =
        rows.header ? HeaderAsRead(file, *rows.header) : ReadHeldHeader(file);
    if (!header || !header->told.IsPicture()) return false;
    int const orientation = rows.header ? rows.header->orientation : OrientationOf(file, *header);
    bool const turns = TurnsUpright(orientation);
    bool const across = orientation == 6 || orientation == 8;
    std::unique_ptr<StoredRows> const stored =
        OpenRows(file, *header, across ? atLeastHeight : atLeastWidth,
                 across ? atLeastWidth : atLeastHeight, rows);
    if (!stored || stored->width <= 0 || stored->height <= 0) return false;
    if (!turns) return HandOn(*stored, rows);
    return rows.aside ? HandOnTurnedAside(*stored, orientation, rows)
                      : HandOnTurned(*stored, orientation, rows);
}

std::optional<Image<unsigned char>> DecodeLayerPictureImage(QString const& path, int atLeastWidth,
                                                            int atLeastHeight,
                                                            platform::ScratchFile* aside) {
    std::optional<Image<unsigned char>> picture;
    int y = 0;
    bool const decoded = DecodeLayerPicture(
        path, atLeastWidth, atLeastHeight,
        {[&](int width, int height, PixelOrganization const& layout) {
             picture.emplace(layout, IntRect(0, 0, width, height));
         },
         [&](unsigned char const* row) {
             std::copy_n(row, picture->Bounds().Width() * picture->pixelStep, picture->At(0, y++));
         },
         {},
         aside});
    if (!decoded || !picture || y != picture->Bounds().Height()) return std::nullopt;
    return picture;
}
