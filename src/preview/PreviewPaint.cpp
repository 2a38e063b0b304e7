/*
 * Paints the preview and decides when a paint may call the renderer. drawBackground turns away
 * paints without a zoom or photo, nested ones and repeats of a failed render, then runs PaintPhoto
 * under ReportingFailures. PaintPhoto gives a changed geometry to the renderer, whose answer
 * places the photo, then layers surround, matte, photo, shadow, split half, progress bar and name.
 * The bar keeps itself going: PaintProgress starts the timer whose ticks ask for the next paint,
 * and stops it when the bar is due to go.
 */
#include <QGraphicsView>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <optional>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "preview/LiveHost.h"
#include "preview/Preview.h"
#include "preview/PreviewMatte.h"
#include "preview/ProgressBarGeometry.h"

namespace {

// Restores the painter however the paint ends.
class SavedPainter {
public:
    explicit SavedPainter(QPainter* painter) : painter(painter) { painter->save(); }
    ~SavedPainter() { painter->restore(); }
    SavedPainter(SavedPainter const&) = delete;
    SavedPainter& operator=(SavedPainter const&) = delete;

private:
    QPainter* painter;
};

}  // namespace

void Preview::drawBackground(QPainter* painter, QRectF const& exposed) {
    if (zoomFactor == 0 || painting) return;
    IHostAdapter* const live = LiveHost();
    if (!live || live->NumberOfFiles() == 0 || live->GetCurrentFile() == -1) {
        geometryChanged = false;
        geometryKnown = true;
        painter->fillRect(exposed, Qt::white);
        return;
    }
    if (renderError) {
        // A failed render stays unpainted until something that could mend it changes.
        if (!geometryChanged && pGenFilter->currentParameters.map == lastPaintedParameters.map) {
            return;
        }
        renderError = false;
    }
    // Set around the whole paint, so that a paint started from within it returns at once.
    // ReportingFailures does not throw on what the paint throws, so the flag is cleared after a
    // failure too.
    painting = true;
    ReportingFailures([&] { PaintPhoto(painter, exposed); });
    painting = false;
}

void Preview::PaintPhoto(QPainter* painter, QRectF const& exposed) {
    // Recorded before anything can throw: after a failure drawBackground compares against the
    // parameters that failed.
    lastPaintedParameters = pGenFilter->currentParameters;
    QRectF const visible = exposed.intersected(sceneRect());
    QGraphicsView const* const view = views().value(0);
    QSize const viewport = view ? view->viewport()->size() : QSize(0, 0);
    // Comes before the pixmaps are asked for, because it sets the origin they are placed at.
    // Setting geometryKnown lets a waiting step go ahead.
    if (geometryChanged) {
        QPoint const origin = renderer.GeometryChanged(
            exposed, sceneRect(), QRectF(0, 0, viewport.width(), viewport.height()), zoomFactor);
        originX = origin.x();
        originY = origin.y();
        geometryKnown = true;
    }

    {
        // From here on coordinates are viewport pixels, not photo pixels. The block ends before
        // the signal below, so the painter has its old state back by then.
        SavedPainter saved(painter);
        painter->resetTransform();
        painter->setPen(Qt::NoPen);
        painter->fillRect(QRect(QPoint(0, 0), viewport), kPreviewSurround);

        std::optional<QBrush> matte;
        if (host && host->GetInputOrganization(nullptr).hasAlpha) {
            matte = PreviewMatteBrush();
            painter->setBrushOrigin(static_cast<int>(zoomFactor * visible.left()),
                                    static_cast<int>(zoomFactor * visible.top()));
        }

        QPixmap const* const photo =
            showOriginal ? renderer.GetFullResSourcePixmap() : renderer.GetBestPixmapAvailable();
        int photoBottom = originY;
        // Until the renderer has a pixmap only the surround shows, and photoBottom stays at the
        // origin, which leaves room for the name.
        if (photo && !photo->isNull()) {
            QRect const placed(QPoint(originX, originY), photo->size());
            if (matte) painter->fillRect(placed, *matte);
            painter->drawPixmap(placed.topLeft(), *photo);
            shadow.Draw(painter, originX, originY, photo->width(), photo->height());
            photoBottom = originY + photo->height();
        }

        PaintSplit(painter);
        PaintProgress(painter, view ? view->size() : QSize(0, 0));

        // The name is drawn only when the photo ends above its band. With a viewport 600 high and
        // a name 16 high, the photo's bottom must be under 584; the band then covers rows 583 to
        // 599.
        if (photoBottom < viewport.height() - nameSize.height()) {
            painter->setFont(nameFont);
            painter->setPen(QColor(Qt::black));
            QRect const band(QPoint(0, viewport.height() - 1 - nameSize.height()),
                             QPoint(viewport.width() - 1, viewport.height() - 1));
            painter->drawText(band, Qt::AlignHCenter, documentName);
        }
    }

    // A cancelled read throws past this point and leaves geometryChanged set, so the next paint
    // hands the geometry over again.
    if (geometryChanged) emit CurrentRectangleChanged(visible);
    geometryChanged = false;
}

void Preview::PaintSplit(QPainter* painter) {
    if (splitMode < kSplitTop || splitMode > kSplitRight) return;
    // The source half goes over the finished photo, so the other half keeps showing the result.
    QPixmap const* const source = renderer.GetBestSourcePixmapAvailable();
    if (!source || source->isNull()) return;
    int const x = originX;
    int const y = originY;
    int const w = source->width();
    int const h = source->height();
    QPen line(QColor(Qt::gray), 0);
    line.setCosmetic(true);
    switch (splitMode) {
        case kSplitTop:
            painter->drawPixmap(x, y, *source, 0, 0, w, h / 2);
            painter->setPen(line);
            painter->drawLine(x, y + h / 2, x + w, y + h / 2);
            break;
        case kSplitLeft:
            painter->drawPixmap(x, y, *source, 0, 0, w / 2, h);
            painter->setPen(line);
            painter->drawLine(x + w / 2, y, x + w / 2, y + h);
            break;
        case kSplitBottom:
            // The height is h - h / 2 so that an odd size loses no row: with h = 101 the source is
            // drawn from row 50 and is 51 rows high. The right half does the same with columns.
            painter->drawPixmap(x, y + h / 2, *source, 0, h / 2, w, h - h / 2);
            painter->setPen(line);
            painter->drawLine(x, y + h / 2, x + w, y + h / 2);
            break;
        case kSplitRight:
            painter->drawPixmap(x + w / 2, y, *source, w / 2, 0, w - w / 2, h);
            painter->setPen(line);
            painter->drawLine(x + w / 2, y, x + w / 2, y + h);
            break;
        default:
            break;
    }
}

bool Preview::ProgressShown() const {
    return renderer.ShouldDisplayProgress() || renderClock.elapsed() <= 499;
}

void Preview::PaintProgress(QPainter* painter, QSize viewSize) {
    bool const rendering = renderer.ShouldDisplayProgress();
    if (!ProgressShown()) {
        // The timer still running means the bar was on screen until now: one more paint is asked
        // for without it. That paint finds the timer stopped and asks for no other.
        if (progressTimer.isActive()) update();
        progressTimer.stop();
        return;
    }
    lastProgressPaint.restart();
    if (!progressTimer.isActive()) progressTimer.start(100);
    if (rendering) {
        // Restarted at each paint during a render, so the half second for which the bar lingers
        // counts from the last paint that saw the render running.
        renderClock.restart();
        // At least 0.05, so that a render just begun already shows a piece of bar. Once the render
        // is over, progress keeps its last value, or the 1.0 that allDone sets.
        progress = std::max(renderer.Progress(), 0.05);
    }
    ProgressBarGeometry const bar(viewSize);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPen outline(QColor(Qt::black), 0);
    outline.setCosmetic(true);
    painter->setPen(outline);
    painter->setBrush(QBrush(Qt::black));
    painter->drawRoundedRect(bar.bar, bar.radius, bar.radius, Qt::AbsoluteSize);
    painter->setPen(Qt::NoPen);
    painter->fillRect(bar.Inner(progress), Qt::gray);
}
