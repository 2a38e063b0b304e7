/*
 * Turns the dialog's redraw steps into renderer calls and routes the renderer's signals to
 * repaints, failure boxes and rerun requests. A step goes ahead only once geometryKnown is set,
 * which a paint does; NewImage clears it, so steps for a new photo wait for the next paint. Steps
 * and paints share ReportingFailures, which marks the failure and puts off its box, and showError
 * asks ChangingFileBoxes whether that box is due.
 */
#include "preview/Preview.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QMessageBox>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"
#include "imaging/RenderException.h"
#include "imaging/ZkResult.h"
#include "preview/LiveHost.h"

Preview::Preview(QObject* parent, IHostAdapter* host) : QGraphicsScene(parent), host(host) {
    NewImage();
    connect(&renderer, &TileRenderer::newPixmapAvailable, this, [this] { update(); });
    connect(&renderer, &TileRenderer::renderingError, this, &Preview::showError);
    connect(&renderer, &TileRenderer::FullResCompleted, this, &Preview::allDone);
    connect(&renderer, &TileRenderer::forcePipelineRerun, this, &Preview::forwardRerunRequest);
    renderClock.start();
    connect(&progressTimer, &QTimer::timeout, this, &Preview::updateProgress);
    // The last render failed for a file being written, which nothing else
    // reads again once it is done.
    connect(&changingFiles, &ChangingFileBoxes::StoodStill, this, &Preview::forwardRerunRequest);
    lastProgressPaint.start();
}

Preview::~Preview() {
    renderer.CancelAndWait();
}

void Preview::NewImage() {
    // Before any photo is current the host's layer area means nothing; a
    // one-pixel rectangle keeps the zoom clamps finite.
    IntRect const layer = host ? host->GetLayerArea() : IntRect();
    setSceneRect(layer.IsEmpty() ? QRectF(0, 0, 1, 1)
                                 : QRectF(0, 0, double(layer.Width()), double(layer.Height())));
    geometryChanged = true;
    geometryKnown = false;
    // A failure belonged to the photo before; left set, it could keep the next paint from trying
    // this one.
    renderError = false;
    nameFont = QFont(font().family(), 10);
    IHostAdapter* const live = LiveHost();
    documentName = live ? live->GetDocumentName() : QString();
    nameSize = documentName.isEmpty()
                   ? QSize(0, 0)
                   : QFontMetrics(nameFont).size(Qt::TextSingleLine, documentName);
    update();
}

void Preview::setZoomFactor(double z) {
    zoomFactor = z;
    if (z > 32) {
        zoomFactor = 32;
    } else if (z < 0.01) {
        zoomFactor = 0.01;
    }
    double const width = sceneRect().width();
    double const height = sceneRect().height();
    // The 3-pixel rule comes after the clamp and wins over 0.01. A 200 x 100 photo at 0.01 would
    // be 2 pixels wide, so the zoom rises to 0.015; its height is then 1.5, so it rises again to
    // 0.03. The second step only raises the zoom, so the width still holds.
    if (zoomFactor * width < 3) zoomFactor = 3 / width;
    if (zoomFactor * height < 3) zoomFactor = 3 / height;
    geometryChanged = true;
    emit CurrentZoomChanged(zoomFactor);
}

bool Preview::CancelAllProcessing() {
    renderer.CancelAndWait();
    return true;
}

void Preview::GetTimings(int& lowRes, int& fullRes) {
    renderer.GetProcessingTimings(lowRes, fullRes);
}

void Preview::RunFilterStep1() {
    IHostAdapter* const live = LiveHost();
    if (!live || live->NumberOfFiles() == 0 || live->GetCurrentFile() == -1) return;
    if (!geometryKnown) {
        // The renderer learns the geometry from a paint; wait for one.
        update();
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    // The clock restarts before the renderer is called, so the progress bar counts as shown for
    // the next half second even if the render ends sooner; the delayed update gives it a paint in
    // that time.
    ReportingFailures([this] {
        progress = 0;
        renderClock.restart();
        QTimer::singleShot(100, this, [this] { update(); });
        renderer.Step1();
    });
}

void Preview::RunFilterStep2() {
    IHostAdapter* const live = LiveHost();
    if (!live || live->NumberOfFiles() == 0) return;
    if (!geometryKnown) {
        update();
        // Without a geometry the retry begins again at step 1, which does its own waiting for the
        // paint.
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    ReportingFailures([this] {
        renderClock.restart();
        renderer.Step2();
        QTimer::singleShot(100, this, [this] { update(); });
    });
}

void Preview::abortRendering() {
    renderer.CancelNoWait();
}

void Preview::setSplitMode(SPLITMODE newMode) {
    splitMode = newMode;
    update();
}

void Preview::showError(PreviewErrorException e) {
    // The open box is checked first: ToShow remembers a message as shown, so asking it for a box
    // that is then dropped would also hold back the next one.
    if (errorBoxOpen || !changingFiles.ToShow(e)) return;
    errorBoxOpen = true;
    IProductIdentity const* const identity = RegisteredProductIdentity();
    // Over the window of the view that shows the photo, which need not hold
    // the focus.
    QList<QGraphicsView*> const shownIn = views();
    QWidget* const parent = shownIn.isEmpty() ? QApplication::focusWidget() : shownIn.first();
    AskPlain(parent, QMessageBox::Critical,
             identity ? identity->GetProductName() : QApplication::applicationDisplayName(),
             e.message);
    errorBoxOpen = false;
}

void Preview::setShowOriginal(bool Original) {
    showOriginal = Original;
    update();
}

void Preview::allDone() {
    progress = 1.0;
    // Forgets the boxes told so far, so a file that fails again after this render gets its box
    // anew.
    changingFiles.RenderSucceeded();
    emit PreviewProcessingDone();
}

void Preview::forwardRerunRequest() {
    emit forcePipelineRerun();
}

void Preview::updateProgress() {
    // Skips the tick if the bar was painted within the current millisecond.
    if (lastProgressPaint.hasExpired(0)) update();
}

void Preview::ReportLater(PreviewErrorException const& e) {
    // A modal box must not run inside a paint; it opens once this event is done.
    QTimer::singleShot(0, this, [this, e] { showError(e); });
}

void Preview::ReportingFailures(std::function<void()> const& work) {
    try {
        work();
        return;
    } catch (RenderAbortException const&) {
        // A cancelled host read is no failure; the next step reads again.
        return;
    } catch (...) {
        // Must stay inside the handler, as it rethrows the current exception to sort it.
        ReportLater(PreviewErrorException::OfCurrentException());
    }
    // While this is set, drawBackground tries again only after a change of geometry or parameters.
    // Clearing geometryChanged keeps the geometry that has just failed from counting as such a
    // change.
    renderError = true;
    geometryChanged = false;
}
