#include "host/LayerPictureFile.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <string>
#include <vector>

#include "host/ImageIO.h"
#include "host/JpegCodec.h"
#include "host/PngRows.h"
#include "host/Translate.h"
#include "platform/RegularFile.h"

namespace {

// A regular file as Qt's image readers read it: in pieces, as they ask.
class RegularFileDevice : public QIODevice {
public:
    explicit RegularFileDevice(platform::RegularFile const& file) : file(file) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return file.Size(); }

protected:
    qint64 readData(char* data, qint64 count) override { return file.ReadAt(pos(), data, count); }
    qint64 writeData(char const*, qint64) override { return -1; }

private:
    platform::RegularFile const& file;
};

enum class Road { kJpeg, kPng, kWhole };

// How a file is read, told by its content whatever its name says, with the
// shape its header gives as stored (not turned); none for no picture.
struct Header {
    Road road = Road::kWhole;
    LayerPictureShape shape;
};

std::optional<Header> ReadHeader(platform::RegularFile const& file) {
    if (!file.IsOpen() || file.Size() <= 0 || file.Size() > kLayerPictureBytesAtMost) return {};
    if (auto const jpeg = JpegFileShape(file);
        jpeg &&
        (jpeg->colours == PhotoColours::kRgb || jpeg->colours == PhotoColours::kGrayscale)) {
        bool const gray = jpeg->colours == PhotoColours::kGrayscale;
        return Header{Road::kJpeg, {jpeg->width, jpeg->height, false, gray, true, jpeg->oneScan}};
    }
    if (auto const png = PngFileShape(file); png && png->byRows) {
        return Header{Road::kPng, {png->width, png->height, png->alpha, png->gray, false, true}};
    }
    RegularFileDevice device(file);
    QImageReader reader(&device);
    QSize const size = reader.size();
    if (!reader.canRead() || size.isEmpty()) return {};
    QImage const format(1, 1, reader.imageFormat());
    return Header{Road::kWhole,
                  {size.width(), size.height(), format.hasAlphaChannel(), format.isGrayscale()}};
}

bool WithinLimits(Header const& header) {
    qint64 const pixels = qint64{header.shape.width} * header.shape.height;
    qint64 const most =
        header.road == Road::kWhole ? kWholeLayerPicturePixelsAtMost : kLayerPicturePixelsAtMost;
    return header.shape.width > 0 && header.shape.height > 0 && pixels <= most;
}

int OrientationOf(QString const& path) {
    std::string record;
    int orientation = 1;
    ImageIO::ReadMetadata(path, record, orientation);
    return orientation;
}

PixelOrganization LayoutOf(int channels) {
    bool const gray = channels <= 2;
    return PixelOrganization(gray ? kColorSpaceGray : kColorSpaceRGB, gray ? 1 : 3,
                             channels == 2 || channels == 4);
}

// The picture in one of the forms Fill reads (RGB32, ARGB32, a gray Indexed8
// or Grayscale8), or null for 1-bit pictures. Qt 6 hands gray, 16-bit and
// further formats as themselves; they are converted rather than dropped.
QImage InReadableForm(QImage const& picture) {
    switch (picture.format()) {
        case QImage::Format_Mono:
        case QImage::Format_MonoLSB:
            return QImage();
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_Grayscale8:
            return picture;
        case QImage::Format_Grayscale16:
            return picture.convertToFormat(QImage::Format_Grayscale8);
        case QImage::Format_Indexed8:
            if (picture.isGrayscale() && !picture.hasAlphaChannel()) return picture;
            break;
        default:
            break;
    }
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

void FillRow(unsigned char* out, QImage const& picture, int y, PixelOrganization const& layout) {
    int const channels = layout.totalChannels;
    bool const gray = layout.colorChannels == 1;
    unsigned char const* line = picture.constScanLine(y);
    auto const* rgb = reinterpret_cast<QRgb const*>(line);
    for (int x = 0; x < picture.width(); ++x, out += channels) {
        if (picture.format() == QImage::Format_Grayscale8) {
            out[0] = line[x];
            continue;
        }
        if (picture.format() == QImage::Format_Indexed8) {
            // Qt keeps indices beyond the colour table as stored and shows them black.
            QRgb const c = line[x] < picture.colorCount() ? picture.color(line[x]) : qRgb(0, 0, 0);
            out[0] =
                static_cast<unsigned char>((11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5);
            continue;
        }
        QRgb const c = rgb[x];
        out[0] = static_cast<unsigned char>(qRed(c));
        if (!gray) {
            out[1] = static_cast<unsigned char>(qGreen(c));
            out[2] = static_cast<unsigned char>(qBlue(c));
        }
        if (layout.hasAlpha) out[channels - 1] = static_cast<unsigned char>(qAlpha(c));
    }
}

// Any picture Qt reads, decoded whole, its rows handed on as they are filled.
bool DecodeWhole(platform::RegularFile const& file, LayerPictureRows const& rows) {
    RegularFileDevice device(file);
    QImageReader reader(&device);
    QImage loaded;
    if (!reader.read(&loaded) || loaded.sizeInBytes() == 0) return false;
    QImage const picture = InReadableForm(loaded);
    loaded = QImage();
    if (picture.isNull()) return false;
    bool const gray = picture.isGrayscale();
    PixelOrganization const layout(gray ? kColorSpaceGray : kColorSpaceRGB, gray ? 1 : 3,
                                   picture.hasAlphaChannel());
    rows.start(picture.width(), picture.height(), layout);
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.width()) *
                                   static_cast<std::size_t>(layout.totalChannels));
    for (int y = 0; y < picture.height(); ++y) {
        FillRow(row.data(), picture, y, layout);
        rows.row(row.data());
    }
    return true;
}

// A JPEG's or a PNG's rows as its reader asks, from a file open while they
// are read (kept here when `owned`).
template <class Stream>
class StoredRows : public LayerPictureRowStream {
public:
    StoredRows(platform::RegularFile const& file,
               std::unique_ptr<platform::RegularFile const> owned)
        : owned(std::move(owned)), file(file) {}

    template <class... AtLeast>
    bool Open(AtLeast... atLeast) {
        rows = Stream::Open(file, atLeast...);
        if (!rows) return false;
        width = rows->Width();
        height = rows->Height();
        layout = LayoutOf(rows->Components());
        return true;
    }
    unsigned char const* Next() override { return rows->Next(); }
    bool Skip(int count) override {
        if constexpr (requires(Stream & stream) { stream.Skip(count); }) {
            return rows->Skip(count);
        } else {
            return LayerPictureRowStream::Skip(count);
        }
    }

private:
    std::unique_ptr<platform::RegularFile const> const owned;
    platform::RegularFile const& file;
    std::unique_ptr<Stream> rows;
};

// A JPEG's or a PNG's rows as stored, at the size the decoder chose; none
// for another road.
std::unique_ptr<LayerPictureRowStream> StoredRowsOf(
    platform::RegularFile const& file, Road road, int atLeastWidth, int atLeastHeight,
    std::unique_ptr<platform::RegularFile const> owned = nullptr) {
    if (road == Road::kJpeg) {
        auto stream = std::make_unique<StoredRows<JpegRowStream>>(file, std::move(owned));
        if (stream->Open(atLeastWidth, atLeastHeight)) return stream;
    } else if (road == Road::kPng) {
        auto stream = std::make_unique<StoredRows<PngRowStream>>(file, std::move(owned));
        if (stream->Open()) return stream;
    }
    return nullptr;
}

// Rows as stored, at the size the decoder chose.
bool DecodeStored(platform::RegularFile const& file, Road road, int atLeastWidth, int atLeastHeight,
                  LayerPictureRows const& rows) {
    if (road == Road::kWhole) return DecodeWhole(file, rows);
    std::unique_ptr<LayerPictureRowStream> const stream =
        StoredRowsOf(file, road, atLeastWidth, atLeastHeight);
    if (!stream) return false;
    rows.start(stream->Width(), stream->Height(), stream->Layout());
    for (int y = 0; y < stream->Height(); ++y) {
        unsigned char const* const row = stream->Next();
        if (!row) return false;
        rows.row(row);
    }
    return true;
}

// Rows of a picture whose file records a turn: held whole at the decoded
// size, turned, then handed on.
bool DecodeTurned(platform::RegularFile const& file, Road road, int orientation, int atLeastWidth,
                  int atLeastHeight, LayerPictureRows const& rows) {
    std::optional<Image<unsigned char>> stored;
    int y = 0;
    bool const turns = orientation == 6 || orientation == 8;
    bool const decoded = DecodeStored(
        file, road, turns ? atLeastHeight : atLeastWidth, turns ? atLeastWidth : atLeastHeight,
        {[&](int width, int height, PixelOrganization const& layout) {
             stored.emplace(layout, IntRect(0, 0, width, height));
         },
         [&](unsigned char const* row) {
             std::copy_n(row, stored->Bounds().Width() * stored->pixelStep, stored->At(0, y++));
         }});
    if (!decoded || !stored || y != stored->Bounds().Height()) return false;
    Image<unsigned char> turned(stored->organization, UprightBounds(stored->Bounds(), orientation));
    Translate<unsigned char>(stored->buffer, turned.buffer, orientation);
    stored.reset();
    rows.start(turned.Bounds().Width(), turned.Bounds().Height(), turned.organization);
    for (int row = 0; row < turned.Bounds().Height(); ++row) rows.row(turned.At(0, row));
    return true;
}

}  // namespace

std::optional<LayerPictureShape> ReadLayerPictureShape(QString const& path) {
    platform::RegularFile const file(path);
    std::optional<Header> header = ReadHeader(file);
    if (!header || !WithinLimits(*header)) return {};
    int const orientation = OrientationOf(path);
    if (orientation == 6 || orientation == 8) {
        std::swap(header->shape.width, header->shape.height);
    }
    // A picture turned by its file is held whole to be turned.
    if (TurnsUpright(orientation)) header->shape.byRows = false;
    return header->shape;
}

bool DecodeLayerPicture(QString const& path, int atLeastWidth, int atLeastHeight,
                        LayerPictureRows const& rows) {
    platform::RegularFile const file(path);
    std::optional<Header> const header = ReadHeader(file);
    if (!header || !WithinLimits(*header)) return false;
    int const orientation = OrientationOf(path);
    if (TurnsUpright(orientation)) {
        return DecodeTurned(file, header->road, orientation, atLeastWidth, atLeastHeight, rows);
    }
    int expected = 0;
    int rowsGiven = 0;
    bool const decoded = DecodeStored(file, header->road, atLeastWidth, atLeastHeight,
                                      {[&](int width, int height, PixelOrganization const& layout) {
                                           expected = height;
                                           rows.start(width, height, layout);
                                       },
                                       [&](unsigned char const* row) {
                                           ++rowsGiven;
                                           rows.row(row);
                                       }});
    return decoded && expected > 0 && rowsGiven == expected;
}

std::unique_ptr<LayerPictureRowStream> OpenLayerPictureFileRows(QString const& path,
                                                                int atLeastWidth,
                                                                int atLeastHeight) {
    auto file = std::make_unique<platform::RegularFile const>(path);
    std::optional<Header> const header = ReadHeader(*file);
    if (!header || !WithinLimits(*header) || !header->shape.byRows ||
        TurnsUpright(OrientationOf(path))) {
        return nullptr;
    }
    platform::RegularFile const& opened = *file;
    return StoredRowsOf(opened, header->road, atLeastWidth, atLeastHeight, std::move(file));
}
