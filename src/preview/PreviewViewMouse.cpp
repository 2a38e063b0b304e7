/*
 * Handles the mouse in the preview: showing the original while the left button is down, clicks
 * that zoom, and the rubber band. A press with the zoom-in tool starts the band and its timer,
 * moves drag its end along, and the release either zooms into the area or, for a tiny band, counts
 * as a click. Band corners are kept in viewport pixels as they were pressed; GetGoodDragPoints
 * orders and clamps them when they are needed.
 */
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "preview/Preview.h"
#include "preview/PreviewView.h"

namespace {

// The application object sets this property while the space bar is held;
// the preview lies below it and cannot ask it directly.
bool SpaceHeld() {
    QCoreApplication const* const app = QCoreApplication::instance();
    // If the property was never set, the invalid QVariant gives false.
    return app && app->property("spaceHeld").toBool();
}

// In a release event, buttons() no longer contains the button just let go, so this is false once
// the left one is up.
bool LeftHeld(QMouseEvent const* e) {
    return e->buttons() & Qt::LeftButton;
}

}  // namespace

void PreviewView::mousePressEvent(QMouseEvent* e) {
    Preview* const preview = scene();
    if (e->button() == Qt::LeftButton && preview) {
        if (selectedTool == kInPreview) {
            // A control placed over the photo may take the click.
            QGraphicsView::mousePressEvent(e);
            if (!e->isAccepted()) {
                preview->setShowOriginal(true);
                UpdateScene();
            }
            return;
        }
        preview->setShowOriginal(true);
        UpdateScene();
    }
    if (currentTool == kZoomIn) {
        e->accept();
        if (e->button() == Qt::LeftButton) {
            bandActive = true;
            bandStart = e->position().toPoint();
            bandEnd = bandStart;
            // Each tick updates the scene and so repaints the view, which keeps the ants moving
            // while the mouse rests.
            bandTimer.start(100);
        }
        return;
    }
    QGraphicsView::mousePressEvent(e);
}

void PreviewView::mouseMoveEvent(QMouseEvent* e) {
    if (currentTool == kZoomIn) {
        e->accept();
        if (bandActive) {
            // The band follows the pointer, which only moves events report.
            bandEnd = e->position().toPoint();
            // Up to 5 pixels still counts as a click, as in mouseReleaseEvent; a smaller movement
            // waits for the timer to be painted.
            if (std::abs(bandEnd.x() - bandStart.x()) > 5 ||
                std::abs(bandEnd.y() - bandStart.y()) > 5) {
                UpdateScene();
            }
        }
    }
    QGraphicsView::mouseMoveEvent(e);
}

void PreviewView::mouseReleaseEvent(QMouseEvent* e) {
    if (!LeftHeld(e)) {
        // While the space bar is held the original stays on screen, even though the button is up.
        if (Preview* const preview = scene(); preview && !SpaceHeld()) {
            preview->setShowOriginal(false);
        }
        UpdateScene();
    }
    if (currentTool == kZoomIn && !LeftHeld(e) && bandActive) {
        e->accept();
        bandActive = false;
        bandTimer.stop();
        bandEnd = e->position().toPoint();
        QPoint p0;
        QPoint p1;
        GetGoodDragPoints(p0, p1);
        // One long side is enough: from (100, 100) to (104, 103) is a click, to (104, 120) is a
        // band.
        if (p1.x() - p0.x() > 5 || p1.y() - p0.y() > 5) {
            ZoomInArea(p0, p1);
        } else {
            // Mapped before ZoomIn changes the transform; afterwards the same pixel would name
            // another point of the photo.
            QPointF const clicked = mapToScene(p0);
            ZoomIn();
            centerOn(clicked);
            // ZoomIn reported before the view was recentred, so the final position needs its own
            // report.
            emit geometryChanged(kRedrawGeometry);
        }
        UpdateScene();
        return;
    }
    if (currentTool == kZoomOut && !LeftHeld(e)) {
        QPointF const clicked = mapToScene(e->position().toPoint());
        ZoomOut();
        centerOn(clicked);
        emit geometryChanged(kRedrawGeometry);
        return;
    }
    QGraphicsView::mouseReleaseEvent(e);
}

void PreviewView::GetGoodDragPoints(QPoint& P0, QPoint& P1) {
    P0 = QPoint(std::min(bandStart.x(), bandEnd.x()), std::min(bandStart.y(), bandEnd.y()));
    P1 = QPoint(std::max(bandStart.x(), bandEnd.x()), std::max(bandStart.y(), bandEnd.y()));
    QRect const photo = mapFromScene(sceneRect()).boundingRect();
    // A band begun outside the photo shrinks to its edge: with the photo at 50 to 449, a drag from
    // 10 to 200 becomes 50 to 200.
    for (QPoint* p : {&P0, &P1}) {
        p->setX(std::clamp(p->x(), photo.left(), photo.right()));
        p->setY(std::clamp(p->y(), photo.top(), photo.bottom()));
    }
}

void PreviewView::paintEvent(QPaintEvent* e) {
    QGraphicsView::paintEvent(e);
    if (bandActive) PaintBand();
}

void PreviewView::PaintBand() {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(QColor(Qt::black), 0, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(true);
    pen.setDashPattern({4, 4});
    // The ants crawl one step per 100 ms, however often the band is painted.
    if (!antsClock.isValid() || antsClock.elapsed() >= 100) {
        // The dash pattern repeats after 4 + 4 = 8 pixels, so the wrap from 7 to 0 shows no jump.
        antsPhase = (antsPhase + 1) % 8;
        antsClock.start();
    }
    QPoint p0;
    QPoint p1;
    GetGoodDragPoints(p0, p1);
    // The pen is captured by reference and set anew on each call, so the second call draws with
    // the colour and offset changed in between.
    auto const edges = [&] {
        painter.setPen(pen);
        painter.drawLine(p0.x(), p0.y(), p1.x(), p0.y());
        painter.drawLine(p0.x(), p1.y(), p1.x(), p1.y());
        painter.drawLine(p0.x(), p0.y(), p0.x(), p1.y());
        painter.drawLine(p1.x(), p0.y(), p1.x(), p1.y());
    };
    // The white pass lies 4 pixels, half a period, off the black one and fills its gaps: phase 3
    // gives offsets 4 and 8.
    pen.setDashOffset(7 - antsPhase);
    edges();
    pen.setColor(Qt::white);
    pen.setDashOffset(11 - antsPhase);
    edges();
}
