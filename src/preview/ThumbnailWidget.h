#pragma once

#include <QFrame>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <memory>

#include "imaging/Image.h"
#include "imaging/IntRect.h"

class IHostAdapter;

// The navigator beside the preview: the whole current photo, unprocessed and
// scaled down into a fixed 100 x 100 frame, with a red rectangle around the
// part the preview shows. A click or drag asks the preview to centre there.
// Reads its picture from the host; GUI thread only.
class ThumbnailWidget : public QFrame {
    Q_OBJECT

public:
    explicit ThumbnailWidget(IHostAdapter* host);
    ~ThumbnailWidget() override;

    // The red rectangle in widget pixels, and where the photo lies in the canvas.
    QRectF CurrentRectangle() const { return currentRectangle; }
    QRect PhotoRectangle() const { return photoRectangle; }
    bool HasCanvasPicture() const { return canvasPicture != nullptr; }

signals:
    // The point to centre on, as fractions 0..1 of the photo's width and height.
    void viewRecentered(double RelativeX, double RelativeY);

public slots:
    // The preview shows Footprint (photo pixels).
    void setCurrentRectangle(QRectF Footprint);
    // Rebuilds the picture from the host's current photo.
    void NewImage();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void BuildPicture();
    void Recentre(QMouseEvent* e);

    IHostAdapter* host;
    std::shared_ptr<Image<unsigned char>> canvas;
    // Lies over the canvas's pixels; released with it.
    std::shared_ptr<QImage> canvasPicture;
    QRectF currentRectangle{0, 0, 0, 0};
    QRect photoRectangle;
    IntRect layerArea;
    bool hasPicture = false;
};
