/*
 * Reads the colour at a point of a graphics view by painting that point again into a one-pixel
 * image, unless another source is installed.
 */
#include "panels/PreviewPixelSource.h"

#include <QGraphicsView>
#include <QImage>
#include <QPainter>

namespace {

PreviewPixelSource* installed = nullptr;

}  // namespace

std::optional<QRgb> ViewPixelSource::PixelAt(QGraphicsView& view, QPoint viewportPosition) {
    // A point outside the viewport has no pixel.
    if (!view.viewport()->rect().contains(viewportPosition)) return std::nullopt;
    QImage pixel(1, 1, QImage::Format_RGB32);
    // What the viewport shows where neither scene nor view paints.
    pixel.fill(view.viewport()->palette().color(view.viewport()->backgroundRole()));
    QPainter painter(&pixel);
    view.render(&painter, QRectF(0, 0, 1, 1), QRect(viewportPosition, QSize(1, 1)));
    // Painting has to end before the image is read.
    painter.end();
    return pixel.pixel(0, 0);
}

PreviewPixelSource& CurrentPreviewPixelSource() {
    // Made on first use and kept until the program ends, so the returned reference stays valid.
    static ViewPixelSource view;
    return installed ? *installed : view;
}

void SetPreviewPixelSource(PreviewPixelSource* source) {
    installed = source;
}
