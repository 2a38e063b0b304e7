#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QGraphicsScene>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTimer>
#include <functional>

#include "framework/FilterParameters.h"
#include "preview/ChangingFileBoxes.h"
#include "preview/DropShadow.h"
#include "preview/PreviewErrorException.h"
#include "preview/SplitMode.h"
#include "preview/TileRenderer.h"

class IHostAdapter;

// The scene behind the filter dialog's preview. It holds no items: it paints
// the whole photo area as its background, in viewport pixels, from the tile
// renderer's pixmaps (surround, matte, photo, drop shadow, split view,
// progress bar, document name), turns the dialog's two redraw steps into
// renderer calls and reports render failures. Shown in exactly one view,
// which sets the zoom. GUI thread only.
class Preview : public QGraphicsScene {
    Q_OBJECT

public:
    Preview(QObject* parent, IHostAdapter* host);
    // Waits for running tiles first, so no render task outlives the scene.
    ~Preview() override;

    // Takes the host's current photo: scene rectangle, document name; the
    // next paint hands the new geometry to the renderer.
    void NewImage();
    // Clamped into 0.01..32, and so that the photo keeps at least 3 pixels
    // on each side.
    void setZoomFactor(double z);
    // Always true.
    bool CancelAllProcessing();
    void GetTimings(int& lowRes, int& fullRes);

    // View pixels per photo pixel; 0 until the view sets it.
    double ZoomFactor() const { return zoomFactor; }
    // Size of the document name in its font; (0, 0) without a name.
    QSize NameSize() const { return nameSize; }
    SPLITMODE SplitMode() const { return splitMode; }
    bool ShowsOriginal() const { return showOriginal; }
    bool RenderFailed() const { return renderError; }
    double ShownProgress() const { return progress; }
    // The progress bar is painted: while a render runs and half a second after.
    bool ProgressShown() const;

signals:
    // The part of the photo now visible, in photo pixels.
    void CurrentRectangleChanged(QRectF Footprint);
    void CurrentZoomChanged(double newZoom);
    void forcePipelineRerun();
    // The full-resolution render finished.
    void PreviewProcessingDone();

public slots:
    void GeometryHasChanged() { geometryChanged = true; }
    void RunFilterStep1();
    void RunFilterStep2();
    void abortRendering();
    void setSplitMode(SPLITMODE newMode);
    // A failure box, unless one is open or one was shown for the same
    // failure of a file still being written (ChangingFileBoxes).
    void showError(PreviewErrorException e);
    void setShowOriginal(bool Original);
    void allDone();
    void forwardRerunRequest();
    void updateProgress();

protected:
    void drawBackground(QPainter* painter, QRectF const& exposed) override;

private:
    // Steps 4 on of a paint, in viewport pixels; throws what the renderer throws.
    void PaintPhoto(QPainter* painter, QRectF const& exposed);
    // Draws the bar, or stops its timer once it is no longer shown.
    void PaintProgress(QPainter* painter, QSize viewSize);
    void PaintSplit(QPainter* painter);
    // Runs a render step or a paint; a failure sets the render error and is
    // reported by a message box after the current event, never thrown on.
    void ReportingFailures(std::function<void()> const& work);
    void ReportLater(PreviewErrorException const& e);

    IHostAdapter* host;
    double zoomFactor = 0;
    bool geometryChanged = true;
    bool showOriginal = false;
    QElapsedTimer renderClock;
    TileRenderer renderer;
    int originX = 0;
    int originY = 0;
    bool geometryKnown = false;
    SPLITMODE splitMode = kSplitNone;
    bool errorBoxOpen = false;
    ChangingFileBoxes changingFiles;
    bool renderError = false;
    FilterParametersMap lastPaintedParameters;
    double progress = 0;
    QFont nameFont;
    QSize nameSize{-1, -1};
    QString documentName;
    bool painting = false;
    DropShadow shadow;
    QTimer progressTimer;
    QElapsedTimer lastProgressPaint;
};
