#include "host/LayerSamples.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <climits>

#include "host/LayerPictureFile.h"

namespace velmo::test {

Samples SamplesOf(QImage const& picture) {
    bool const indices = picture.format() == QImage::Format_Indexed8 && picture.isGrayscale() &&
                         !picture.hasAlphaChannel();
    bool const gray = indices || picture.format() == QImage::Format_Grayscale8;
    bool const alpha = picture.hasAlphaChannel();
    QImage const colour =
        gray ? picture
             : picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    Samples rows{picture.width(), picture.height(), gray ? 1 : (alpha ? 4 : 3), {}};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (gray) {
                int const sample = picture.constScanLine(y)[x];
                bool const known = !indices || sample < picture.colorCount();
                rows.samples.push_back(known ? (indices ? qRed(picture.color(sample)) : sample)
                                             : 0);
                continue;
            }
            QRgb const c = reinterpret_cast<QRgb const*>(colour.constScanLine(y))[x];
            rows.samples.insert(rows.samples.end(), {static_cast<unsigned char>(qRed(c)),
                                                     static_cast<unsigned char>(qGreen(c)),
                                                     static_cast<unsigned char>(qBlue(c))});
            if (alpha) rows.samples.push_back(static_cast<unsigned char>(qAlpha(c)));
        }
    }
    return rows;
}

std::optional<Samples> RowsRead(QString const& path, std::function<void(double)> const& scans,
                                platform::ScratchFile* aside) {
    Samples rows;
    LayerPictureRows to{[&](int w, int h, PixelOrganization const& layout) {
                            rows = {w, h, layout.totalChannels, {}};
                        },
                        [&](unsigned char const* row) {
                            rows.samples.insert(rows.samples.end(), row,
                                                row + rows.width * rows.channels);
                        },
                        scans, aside};
    if (!DecodeLayerPicture(path, INT_MAX, INT_MAX, to)) return std::nullopt;
    return rows;
}

std::optional<Samples> RowsQtGave(QString const& path) {
    QImageReader reader(path);
    QImage picture;
    if (QImage::Format const form = reader.imageFormat();
        reader.size().isValid() && form != QImage::Format_Invalid) {
        picture = QImage(reader.size(), form);
        picture.fill(0);
    }
    if (!reader.read(&picture) || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB) {
        return std::nullopt;
    }
    return SamplesOf(picture);
}

bool ReadsAsQtRead(QString const& path) {
    std::optional<Samples> const qt = RowsQtGave(path);
    std::optional<Samples> const read = RowsRead(path);
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    EXPECT_EQ(read.has_value(), qt.has_value());
    EXPECT_EQ(header.IsPicture(), qt.has_value());
    if (!qt || !read) return false;
    EXPECT_EQ(read->width, qt->width);
    EXPECT_EQ(read->height, qt->height);
    EXPECT_EQ(read->channels, qt->channels);
    EXPECT_EQ(read->samples, qt->samples);
    EXPECT_EQ(header.shape.width, qt->width);
    EXPECT_EQ(header.shape.height, qt->height);
    EXPECT_EQ(header.shape.Channels(), qt->channels);
    return true;
}

}  // namespace velmo::test
