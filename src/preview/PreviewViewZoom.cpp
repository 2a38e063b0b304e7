/*
 * Changes zoom and position of the view. The zoom methods go through ApplyZoom, which stores the
 * factor in the scene and sets the same scale as the transform, and afterwards they centre if
 * needed and emit geometryChanged. fitMode is the shared state: ZoomFit and NewImage turn it on,
 * resizeEvent refits while it holds, and any other zoom, recentring or scroll turns it off. Points
 * that must survive a zoom are mapped to the scene before ApplyZoom runs.
 */
#include <QResizeEvent>
#include <QTimer>
#include <QTransform>
#include <QWheelEvent>
#include <algorithm>

#include "framework/GeneralFilter.h"
#include "preview/Preview.h"
#include "preview/PreviewMemory.h"
#include "preview/PreviewView.h"

double const PreviewView::ZoomFactorList[25] = {
    32,     16,   12,    8,     7,      6,      5,    4,    3,    2,    1,     0.6667, 0.5,
    0.3333, 0.25, 0.167, 0.125, 0.0833, 0.0625, 0.05, 0.04, 0.03, 0.02, 0.015, 0.01};

namespace {

// A wheel gesture is a run of wheel events less than this apart.
constexpr qint64 kWheelGestureMs = 200;

}  // namespace

void PreviewView::ApplyZoom(double z) {
    Preview* const preview = scene();
    if (!preview) return;
    // The new transform may resize the viewport at once (scroll bars come or
    // go); a refit then would undo this zoom. ZoomFit sets the mode again.
    fitMode = false;
    preview->setZoomFactor(z);
    // Read back rather than reusing z, so the transform matches whatever factor the scene has
    // kept.
    double const zoom = preview->ZoomFactor();
    setTransform(QTransform::fromScale(zoom, zoom));
}

void PreviewView::MarkSceneGeometryChanged() {
    if (Preview* const preview = scene()) preview->GeometryHasChanged();
}

void PreviewView::UpdateScene() {
    // An empty rectangle makes Qt update the whole scene.
    if (QGraphicsScene* const shown = QGraphicsView::scene()) shown->update(QRectF());
}

void PreviewView::ZoomIn() {
    Preview* const preview = scene();
    if (!preview) return;
    double const z = preview->ZoomFactor();
    double next = 32;
    // Walks up from the smallest step to the first one above the zoom, which need not be a step
    // itself: 0.4 goes to 0.5. From 16 upwards nothing matches and 32 stays.
    for (int i = 24; i >= 1; --i) {
        if (ZoomFactorList[i] > z) {
            next = ZoomFactorList[i];
            break;
        }
    }
    ApplyZoom(next);
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}

void PreviewView::ZoomOut() {
    Preview* const preview = scene();
    if (!preview) return;
    double const z = preview->ZoomFactor();
    double next = 0.01;
    // Walks down from the largest step: 0.4 goes to 0.3333, and at 0.02 or below the result is
    // 0.01.
    for (int i = 0; i <= 23; ++i) {
        if (ZoomFactorList[i] < z) {
            next = ZoomFactorList[i];
            break;
        }
    }
    ApplyZoom(next);
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}

void PreviewView::ZoomOneToOne() {
    setZoomLevel(1);
}

void PreviewView::setZoomLevel(double zoom) {
    ApplyZoom(zoom);
    UpdateScene();
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}

// Leaves 20 pixels of width and 25 plus the name's height free. A view of 820 by 625 without a
// name shows 4000 by 2000 at min(0.2, 0.3) = 0.2, and 400 by 300 at 1. In a view smaller than the
// margins the result is negative, which BytesToShow raises to 0.
double PreviewView::FitZoom(QSizeF const& photo) const {
    Preview* const preview = scene();
    double const name = preview ? preview->NameSize().height() : 0.0;
    double const zx = (width() - 20) / photo.width();
    double const zy = (height() - 25 - name) / photo.height();
    return std::min({zx, zy, 1.0});
}

std::size_t PreviewView::BytesToShow(Vector2<int> const& photo,
                                     FilterParametersMap const& look) const {
    if (photo.x < 1 || photo.y < 1 || !pGenFilter || !pGenFilter->filter) return 0;
    std::optional<FilterParameters> const shown = pGenFilter->ParametersWith(look);
    // A new photo is fitted, as the looks ask (NewImage), however the last
    // one was shown.
    return PreviewBytes(photo, std::max(FitZoom(QSizeF(photo.x, photo.y)), 0.0),
                        shown.value_or(pGenFilter->currentParameters));
}

void PreviewView::ZoomFit() {
    Preview* const preview = scene();
    if (!preview) return;
    ApplyZoom(FitZoom(preview->sceneRect().size()));
    UpdateScene();
    // Set last, since both ApplyZoom and a scroll caused by the new transform clear it. While it
    // is off, a resize during the zoom cannot call back into ZoomFit.
    fitMode = true;
    emit geometryChanged(kRedrawGeometry);
}

void PreviewView::ZoomInArea(QPoint P0, QPoint P1) {
    QPointF const a = mapToScene(P1);
    QPointF const b = mapToScene(P0);
    double const dx = a.x() - b.x();
    double const dy = a.y() - b.y();
    // The smaller ratio keeps the whole area visible: 200 by 100 in a view of 800 by 600 gives
    // min(4, 6) = 4. For a band without height the second ratio is infinite and the width decides.
    ApplyZoom(std::min(width() / dx, height() / dy));
    centerOn(b.x() + dx / 2, b.y() + dy / 2);
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}

void PreviewView::recenterView(double RelativeX, double RelativeY) {
    QRectF const photo = sceneRect();
    centerOn(RelativeX * photo.width(), RelativeY * photo.height());
    MarkSceneGeometryChanged();
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}

void PreviewView::NewImage() {
    if (Preview* const preview = scene()) preview->NewImage();
    if (pGenFilter && pGenFilter->filter && pGenFilter->filter->GetPreviewStartHint() == 3) {
        // Set at once, so that a resize arriving before the timer fits the photo too.
        fitMode = true;
        // A zoom chosen before the timer fires is kept.
        QTimer::singleShot(1, this, [this] {
            if (fitMode) ZoomFit();
        });
    }
}

void PreviewView::resizeEvent(QResizeEvent* e) {
    if (fitMode) ZoomFit();
    emit geometryChanged(kRedrawGeometry);
    MarkSceneGeometryChanged();
    QGraphicsView::resizeEvent(e);
}

// Any scroll ends the fit, including one Qt makes itself after a change of transform.
void PreviewView::scrollContentsBy(int dx, int dy) {
    MarkSceneGeometryChanged();
    QGraphicsView::scrollContentsBy(dx, dy);
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}

void PreviewView::wheelEvent(QWheelEvent* e) {
    Preview* const preview = scene();
    if (!preview) return;
    QPoint const cursor = e->position().toPoint();
    // The anchor is taken once per gesture, so the rounding of each centerOn does not add up to a
    // drift. The clock restarts with every event: the pause between two events counts, not the
    // length of the gesture.
    if (!wheelClock.isValid() || wheelClock.elapsed() > kWheelGestureMs) {
        wheelAnchor = mapToScene(cursor);
    }
    wheelClock.restart();
    // Where centerOn puts its point: the viewport's middle, scroll bars excluded.
    QPointF const centre = mapToScene(QPoint(viewport()->width() / 2, viewport()->height() / 2));
    QPoint const delta = e->angleDelta();
    int const turn = delta.y() != 0 ? delta.y() : delta.x();
    // The factors are reciprocal, so a step forward and a step back restore the zoom.
    double const zoom = preview->ZoomFactor() * (turn < 0 ? 0.9 : 1.1111111111111112);
    e->ignore();
    ApplyZoom(zoom);
    QPointF const under = mapToScene(cursor);
    // Shifts the centre by what the cursor's point has moved. With the centre at 500, the anchor
    // at 700 and the zoom going from 1 to 1.111, the cursor lands on 680; centring on 520 brings
    // 700 back under it.
    centerOn(centre - (under - wheelAnchor));
    fitMode = false;
    emit geometryChanged(kRedrawGeometry);
}
