/*
 * Decides which of the two preview tiles renders next and which pixmap is the best to show.
 * GeometryChanged cancels the current work and gives both tiles one geometry; Step1 then starts
 * the low-resolution tile, or the full one when not progressive, and a tile's processDone signal
 * drives what follows. Starts that find a tile still running do not block but come back by timer
 * until both are idle. The progressive flag, set along with the geometry, steers both the
 * rendering path and the choice of pixmap, so GeometryChanged belongs before Step1.
 */
#include "preview/TileRenderer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSettings>
#include <cmath>

#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"
#include "imaging/HostMemory.h"
#include "imaging/RenderException.h"

TileRenderer::TileRenderer() {
    connect(&lowResTile, &PreviewTile::processDone, this, &TileRenderer::LowResProcessingDone);
    connect(&fullResTile, &PreviewTile::processDone, this, &TileRenderer::FullResProcessingDone);
    for (PreviewTile* tile : {&lowResTile, &fullResTile}) {
        connect(tile, &PreviewTile::renderingError, this, &TileRenderer::processError);
        connect(tile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    }
    connect(&pollTimer, &QTimer::timeout, this, &TileRenderer::ProcessFullRes);
}

TileRenderer::~TileRenderer() = default;

// In Qt 6 an exception that leaves a slot or a timer's call ends the program:
// whatever a start throws becomes renderingError, except a cancel.
template <class Work>
void TileRenderer::ReportingFailures(Work&& work) {
    try {
        work();
    } catch (RenderAbortException const&) {
    } catch (...) {
        emit renderingError(PreviewErrorException::OfCurrentException());
    }
}

QPoint TileRenderer::GeometryChanged(QRectF exposed, QRectF sceneRect, QRectF viewport,
                                     double zoom) {
    QSettings store;
    store.beginGroup(FILTER_DIALOG_GROUP);
    if (pGenFilter && pGenFilter->filter)
        store.beginGroup(pGenFilter->filter->GetInternalFilterName());
    // The value comes from the filter's own subgroup when there is a filter. From zoom 2.0 upward
    // the quick look is skipped whatever the setting says.
    progressive = store.value(USE_PROGRESSIVE_PREVIEW_STR, true).toBool() && zoom < 2.0;

    QRectF const visible = exposed.intersected(sceneRect);
    Vector2<int> const view(static_cast<int>(viewport.width()),
                            static_cast<int>(viewport.height()));
    Vector2<int> const size = PreviewTile::CalculatePreviewSize(zoom, lowResTile.Divisor());
    QPoint offset;
    QRectF render;
    // Each axis is handled alone. If the scaled photo fits, all of it is rendered and centred: a
    // view 800 wide and a size of 600 give offset 100 and render 0 to 600. Otherwise only the
    // visible part is rendered at offset 0: at zoom 0.5 a visible x of 301 rounds to 151, while a
    // width of 401 is cut to 200.
    if (view.x >= size.x) {
        offset.setX((view.x - size.x) / 2);
        render.setX(0);
        render.setWidth(size.x);
    } else {
        render.setX(static_cast<int>(std::floor(zoom * visible.x() + 0.5)));
        render.setWidth(static_cast<int>(zoom * visible.width()));
    }
    if (view.y >= size.y) {
        offset.setY((view.y - size.y) / 2);
        render.setY(0);
        render.setHeight(size.y);
    } else {
        render.setY(static_cast<int>(std::floor(zoom * visible.y() + 0.5)));
        render.setHeight(static_cast<int>(zoom * visible.height()));
    }
    SetGeometryParameters(visible, render, size, zoom);
    return offset;
}

void TileRenderer::SetGeometryParameters(QRectF visible, QRectF render, Vector2<int> size,
                                         double zoom) {
    CancelNoWait();
    lowResTile.SetGeometryParameters(visible, render, size, zoom);
    fullResTile.SetGeometryParameters(visible, render, size, zoom);
}

void TileRenderer::Step1() {
    if (progressive) {
        // Has to be set before the call, because ProcessLowRes returns at once without it.
        lowResPending = true;
        ProcessLowRes();
    } else {
        ProcessFullRes();
    }
}

// Starts nothing: in progressive mode LowResProcessingDone leads on to the full render.
void TileRenderer::Step2() {}

void TileRenderer::processError(PreviewErrorException e) {
    emit renderingError(e);
}

void TileRenderer::forwardRerunRequest() {
    emit forcePipelineRerun();
}

// Several retries may be queued after quick redraws. The first one to find both tiles idle clears
// lowResPending and starts the render; the others see the flag down and return. Polling for the
// full render stops here so that it cannot start ahead of the quick look.
void TileRenderer::ProcessLowRes() {
    if (!lowResPending) return;
    pollTimer.stop();
    fullResTile.Cancel();
    if (lowResTile.isRunning() || fullResTile.isRunning()) {
        lowResPending = true;
        QTimer::singleShot(20, this, &TileRenderer::ProcessLowRes);
        return;
    }
    lowResPending = false;
    ReportingFailures([this] {
        // Fetched before the stopwatch starts, so the reported time leaves it out.
        lowResTile.GetUnprocessedPixmap();
        lowResTimer.Reset();
        lowResTimer.Start();
        lowResTile.StartProcessing();
    });
    // Sent as soon as the start has been tried, so that listeners can draw the unprocessed pixmap
    // without waiting for the result.
    emit newPixmapAvailable();
}

void TileRenderer::LowResProcessingDone() {
    // Makes GetBestPixmapAvailable prefer the new low-resolution result to an older full one until
    // the full render is done.
    if (progressive) fullResTile.resultStale = true;
    if (lowResTimer.running) lowResTimer.Stop();
    emit newPixmapAvailable();
    // With a newer low-resolution request pending, the full render is left to that request's own
    // completion. The zero timer lets the handlers of this signal return before the next start.
    if (!lowResPending) QTimer::singleShot(0, this, &TileRenderer::ProcessFullRes);
}

// Also the slot of pollTimer: while a tile runs it cancels an older full render, leaves a
// low-resolution one to finish, and looks again 5 ms later.
void TileRenderer::ProcessFullRes() {
    if (lowResTile.isRunning() || fullResTile.isRunning()) {
        fullResTile.Cancel();
        pollTimer.start(5);
        return;
    }
    pollTimer.stop();
    ReportingFailures([this] {
        // Reset first, so a failure while fetching the source does not leave the previous render's
        // time standing.
        fullResTimer.Reset();
        fullResTile.GetUnprocessedPixmap();
        fullResTimer.Start();
        fullResTile.StartProcessing();
    });
}

void TileRenderer::FullResProcessingDone() {
    if (fullResTimer.running) fullResTimer.Stop();
    emit FullResCompleted();
    emit newPixmapAvailable();
}

void TileRenderer::CancelNoWait() {
    lowResTile.Cancel();
    fullResTile.Cancel();
    if (lowResTimer.running) lowResTimer.Stop();
    lowResTimer.Reset();
    if (fullResTimer.running) fullResTimer.Stop();
    fullResTimer.Reset();
}

void TileRenderer::CancelAndWait() {
    CancelNoWait();
    // Only the tiles' own notifications and timers may run meanwhile: user
    // input would reach a preview that is being torn down or rebuilt.
    // The wait sleeps until the next event instead of taking a core from the
    // tasks it waits for; the timer bounds each sleep.
    QTimer wake;
    wake.start(10);
    HostBuffersHere const nobodys(nullptr);
    while (fullResTile.isRunning() || lowResTile.isRunning()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
}

bool TileRenderer::ShouldDisplayProgress() const {
    return fullResTile.isRunning() || lowResTile.isRunning();
}

double TileRenderer::Progress() const {
    return fullResTile.isRunning() ? fullResTile.Progress() : 0.0;
}

// Tries the finished full result, then the finished low-resolution one, then the unprocessed
// picture. When not progressive the low-resolution result is passed over, since Step1 does not
// renew it on that path.
QPixmap* TileRenderer::GetBestPixmapAvailable() {
    if (!fullResTile.resultStale) return fullResTile.GetProcessedPixmap();
    if (!progressive) return lowResTile.GetUnprocessedPixmap();
    if (!lowResTile.resultStale) return lowResTile.GetProcessedPixmap();
    return lowResTile.GetUnprocessedPixmap();
}

// Falls back to the low-resolution source while the full one is stale, without asking the
// full-resolution tile for its pixmap.
QPixmap* TileRenderer::GetBestSourcePixmapAvailable() {
    return fullResTile.sourceStale ? lowResTile.GetUnprocessedPixmap()
                                   : fullResTile.GetUnprocessedPixmap();
}

QPixmap* TileRenderer::GetFullResSourcePixmap() {
    return fullResTile.GetUnprocessedPixmap();
}

void TileRenderer::GetProcessingTimings(int& lowRes, int& fullRes) {
    lowRes = fullRes = 0;
    if (!fullResTimer.running) fullRes = static_cast<int>(fullResTimer.TimeElapsed());
    if (!lowResTimer.running) lowRes = static_cast<int>(lowResTimer.TimeElapsed());
}
