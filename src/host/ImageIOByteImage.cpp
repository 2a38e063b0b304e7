// Layer pictures: any format Qt reads, as 8-bit gray or RGB images.
#include <QImage>

#include "host/ImageIO.h"
#include "host/ImageIOException.h"
#include "host/JpegCodec.h"
#include "host/RegularFile.h"
#include "host/Translate.h"

namespace {

// The start-of-image marker every JPEG file begins with.
QByteArray const kJpegStart("\xFF\xD8", 2);

// The picture in one of the forms the filling step reads (RGB32, ARGB32, a
// gray Indexed8 or Grayscale8), or null for 1-bit pictures. Qt 6 hands gray,
// 16-bit and further formats as themselves; they are converted rather than
// dropped.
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

void Fill(Image<unsigned char>& image, QImage const& picture) {
    int const channels = image.organization.totalChannels;
    bool const gray = image.organization.colorChannels == 1;
    bool const alpha = image.organization.hasAlpha;
    for (int y = 0; y < picture.height(); ++y) {
        unsigned char* out = image.At(0, y);
        unsigned char const* line = picture.constScanLine(y);
        auto const* rgb = reinterpret_cast<QRgb const*>(line);
        for (int x = 0; x < picture.width(); ++x, out += channels) {
            if (picture.format() == QImage::Format_Grayscale8) {
                out[0] = line[x];
                continue;
            }
            if (picture.format() == QImage::Format_Indexed8) {
                // Qt keeps indices beyond the colour table as stored and shows them black.
                QRgb const c =
                    line[x] < picture.colorCount() ? picture.color(line[x]) : qRgb(0, 0, 0);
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
            if (alpha) out[channels - 1] = static_cast<unsigned char>(qAlpha(c));
        }
    }
}

}  // namespace

int ImageIO::ReadByteImage(std::shared_ptr<Image<unsigned char>>& out, QString const& path) {
    // A layer names its picture by path, and a setting from someone else may
    // name a pipe or a device: the picture is read as a photo file is.
    QByteArray bytes;
    try {
        bytes = ReadRegularFile(path);
    } catch (ImageIOException const&) {
        return -1;
    }
    // The format is told by the content, whatever the suffix says.
    // Qt finishes a JPEG that ends early with gray rows; a photo is refused for
    // that, and so is a picture. The check decodes at an eighth of the size,
    // so it goes first.
    if (bytes.startsWith(kJpegStart) && !JpegDecodesWhole(bytes)) return -1;
    QImage loaded;
    if (!loaded.loadFromData(bytes) || loaded.sizeInBytes() == 0) return -1;
    QImage const picture = InReadableForm(loaded);
    if (picture.isNull()) return -1;
    bool const gray = picture.isGrayscale();
    PixelOrganization const layout(gray ? kColorSpaceGray : kColorSpaceRGB, gray ? 1 : 3,
                                   picture.hasAlphaChannel());
    auto image = std::make_shared<Image<unsigned char>>(
        layout, IntRect(0, 0, picture.width(), picture.height()));
    Fill(*image, picture);
    std::string record;
    int orientation = 1;
    ReadMetadata(path, record, orientation);
    if (TurnsUpright(orientation)) {
        auto turned = std::make_shared<Image<unsigned char>>(
            layout, UprightBounds(image->Bounds(), orientation));
        Translate<unsigned char>(image->buffer, turned->buffer, orientation);
        image = std::move(turned);
    }
    out = std::move(image);
    return 0;
}
