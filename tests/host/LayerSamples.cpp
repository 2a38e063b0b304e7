/*
 * Flattens pictures into runs of 8-bit samples so that two decoders can be compared byte for byte.
 * One path reads the file through QImageReader and flattens the QImage; the other gathers the rows
 * the layer's decoder hands to callbacks. ReadsAsQtRead takes both paths over one file and holds
 * the header reader's answer against Qt's picture.
 */
#include "host/LayerSamples.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <climits>

#include "host/LayerPictureFile.h"

namespace velmo::test {

Samples SamplesOf(QImage const& picture) {
    // For an indexed picture isGrayscale() holds only if each table entry i is the gray (i, i, i);
    // grays in another order go out as colour.
    bool const palette = picture.format() == QImage::Format_Indexed8 && picture.isGrayscale() &&
                         !picture.hasAlphaChannel();
    bool const gray = palette || picture.format() == QImage::Format_Grayscale8 ||
                      picture.format() == QImage::Format_Grayscale16;
    bool const alpha = picture.hasAlphaChannel();
    QImage const form =
        palette ? picture
        : gray  ? picture.convertToFormat(QImage::Format_Grayscale8)
                : picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    Samples rows{picture.width(), picture.height(), gray ? 1 : (alpha ? 4 : 3), {}};
    for (int y = 0; y < form.height(); ++y) {
        for (int x = 0; x < form.width(); ++x) {
            if (palette) {
                // The table may be shorter than the indices used: with 16 entries, a pixel of 200
                // becomes sample 0.
                int const index = form.constScanLine(y)[x];
                QRgb const c = index < form.colorCount() ? form.color(index) : qRgb(0, 0, 0);
                // The weights add up to 32, so the shift gives a gray back unchanged: 200 * 32 >>
                // 5 is 200.
                rows.samples.push_back(static_cast<unsigned char>(
                    (11 * qRed(c) + 16 * qGreen(c) + 5 * qBlue(c)) >> 5));
            } else if (gray) {
                rows.samples.push_back(form.constScanLine(y)[x]);
            } else {
                QRgb const c = reinterpret_cast<QRgb const*>(form.constScanLine(y))[x];
                rows.samples.insert(rows.samples.end(), {static_cast<unsigned char>(qRed(c)),
                                                         static_cast<unsigned char>(qGreen(c)),
                                                         static_cast<unsigned char>(qBlue(c))});
                if (alpha) rows.samples.push_back(static_cast<unsigned char>(qAlpha(c)));
            }
        }
    }
    return rows;
}

std::optional<Samples> RowsRead(QString const& path, std::function<void(double)> const& scans,
                                platform::ScratchFile* aside) {
    Samples rows;
    // The layout must arrive before the first row, since the row callback takes its length from
    // it.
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
    // A new QImage holds uninitialized pixels; clearing it makes those a reader leaves unwritten
    // compare the same on each run.
    if (QImage::Format const form = reader.imageFormat();
        reader.size().isValid() && form != QImage::Format_Invalid) {
        picture = QImage(reader.size(), form);
        picture.fill(0);
    }
    // The format is tested after the read, which may replace the picture.
    if (!reader.read(&picture) || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB) {
        return std::nullopt;
    }
    return SamplesOf(picture);
}

bool ReadsAsQtRead(QString const& path, bool headerTellsRefusal) {
    std::optional<Samples> const qt = RowsQtGave(path);
    std::optional<Samples> const read = RowsRead(path);
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    EXPECT_EQ(read.has_value(), qt.has_value());
    if (headerTellsRefusal || qt) EXPECT_EQ(header.IsPicture(), qt.has_value());
    // Nothing is left to compare; a disagreement has already failed above.
    if (!qt || !read) return false;
    EXPECT_EQ(read->width, qt->width);
    EXPECT_EQ(read->height, qt->height);
    EXPECT_EQ(read->channels, qt->channels);
    EXPECT_EQ(read->samples, qt->samples);
    EXPECT_EQ(header.shape.width, qt->width);
    EXPECT_EQ(header.shape.height, qt->height);
    EXPECT_EQ(header.shape.Channels(), qt->channels);
    // True even if an expectation failed.
    return true;
}

}  // namespace velmo::test
