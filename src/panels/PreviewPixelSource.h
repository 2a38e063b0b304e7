#pragma once

#include <QPoint>
#include <QRgb>
#include <optional>

class QGraphicsView;

// Where an eyedropper reads its pixel: the preview's own picture, not the
// screen, which not every desktop lets a program read.
class PreviewPixelSource {
public:
    virtual ~PreviewPixelSource() = default;

    // The pixel the view shows at a point of its viewport, or nothing.
    virtual std::optional<QRgb> PixelAt(QGraphicsView& view, QPoint viewportPosition) = 0;
};

// Renders the one pixel of the view's scene as the view paints it.
class ViewPixelSource : public PreviewPixelSource {
public:
    std::optional<QRgb> PixelAt(QGraphicsView& view, QPoint viewportPosition) override;
};

// The source in use: the view itself unless another was installed.
PreviewPixelSource& CurrentPreviewPixelSource();
// Installs another source (tests); null restores the view. Not owned.
void SetPreviewPixelSource(PreviewPixelSource* source);
