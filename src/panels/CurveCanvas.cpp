/*
 * Turns mouse and text-box edits into changes of the current channel's control points. A press
 * hits or creates a point and starts a drag, moves re-key that point by removing and adding it,
 * and the release closes the drag with an undo step. The curve itself holds the selection, with -1
 * meaning none, so the handlers ask it afresh instead of caching a point. Mouse code works on
 * positions passed through Mirrored, while ToWidgetSpace handles the orientation by itself.
 */
#include "panels/CurveCanvas.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "panels/CanvasBar.h"

CurveCanvas::CurveCanvas(ToneCurve* curve, bool grayMode, QWidget* parent)
    : QWidget(parent), toneCurve(curve), grayMode(grayMode) {
    // Without tracking, moves would arrive only while a button is held, and the hover readout and
    // cursor shape would stand still.
    setMouseTracking(true);
    setFixedSize(kSide, kSide);
}

// Maps 0..1 onto pixels 2..258, rounding to the nearest. With x = 0.5 and y = 0.25 the normal
// orientation gives (130, 194) and the pigment one, turned by 180 degrees, gives (130, 66).
QPoint CurveCanvas::ToWidgetSpace(float x, float y) const {
    double column;
    double row;
    if (CanvasBar::Pigment) {
        column = std::floor(-256.0 * x + 258.0 + 0.5);
        row = std::floor(256.0 * y + 2.0 + 0.5);
    } else {
        column = std::floor(256.0 * x + 2.0 + 0.5);
        row = std::floor(-256.0 * y + 258.0 + 0.5);
    }
    // Clamped in floating point first: a point far outside 0..1 (a stored
    // curve can hold one) must not overflow the conversion.
    column = std::clamp(column, 2.0, double(width() - 2));
    row = std::clamp(row, 2.0, double(height() - 2));
    return {int(column), int(row)};
}

// Takes the nearest point closer than the tolerance of 10 pixels. The point (0.5, 0.5) lies at
// (130, 130), so a click at (136, 137) is 9.2 away and hits, while (136, 138) is exactly 10 away
// and misses.
float CurveCanvas::HitTest(QPoint p) const {
    float best = 2.0f * hitTolerance;
    float hit = -1.0f;
    float const w = float(width());
    float const h = float(height());
    for (auto const& [x, point] : toneCurve->GetControlPoints(Current())) {
        float const dx = w * x - float(p.x());
        float const dy = h * (1.0f - point.y) - float(p.y());
        if (std::fabs(dx) >= hitTolerance || std::fabs(dy) >= hitTolerance) continue;
        float const d = std::sqrt(dx * dx + dy * dy);
        if (d < hitTolerance && d < best) {
            best = d;
            hit = x;
        }
    }
    return hit;
}

// Turns the position by 180 degrees, pixel 0 becoming 259, so that input grows to the right and
// output upwards for the code that uses it.
QPoint CurveCanvas::Mirrored(QPoint p) const {
    if (!CanvasBar::Pigment) return p;
    return {width() - 1 - p.x(), height() - 1 - p.y()};
}

bool CurveCanvas::HasPointAt(float x) const {
    return toneCurve->GetControlPoints(Current()).contains(x);
}

// The input is the point's key, so a move means removing and adding again. Callers make sure that
// a point is selected and that x is free. Removals followed by a new point pass false, final ones
// true.
void CurveCanvas::MoveSelectedTo(float x) {
    float const output = toneCurve->RemoveControlPoint(Current(), Selection(), false);
    toneCurve->AddControlPoint(Current(), x, {output});
    toneCurve->SelectControlPoint(Current(), x);
}

void CurveCanvas::mousePressEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mousePressEvent(event);
        return;
    }
    QPoint const p = Mirrored(event->position().toPoint());
    int const w = width();
    int const h = height();
    ToneCurve::enChannel const ch = Current();
    float const hx = HitTest(p);
    if (hx != -1.0f) {
        toneCurve->SelectControlPoint(ch, hx);
        // Keeps the distance between cursor and point so that the point does not jump on the first
        // move. For a point at pixel 130 grabbed at 127 the offset is 3, and the move handler
        // computes (127 + 3) / 260 = 0.5 again.
        grabOffsetX = int(hx * w - p.x());
        grabOffsetY = int(p.y() - (1.0f - toneCurve->SampleRaw(ch, hx)) * h);
        dragging = true;
        emit selectionChanged(true);
        update();
    } else if (toneCurve->GetControlPoints(ch).size() < std::size_t(kMaxPoints)) {
        float const input = std::clamp(float(p.x()) / w, 0.0f, 1.0f);
        float const output = std::clamp(1.0f - float(p.y()) / h, 0.0f, 1.0f);
        grabOffsetX = 0;
        grabOffsetY = 0;
        // A point may already sit at this input but too far above or below for HitTest; the new
        // one replaces it.
        toneCurve->RemoveControlPoint(ch, input, false);
        toneCurve->AddControlPoint(ch, input, {output});
        toneCurve->SelectControlPoint(ch, input);
        dragging = true;
        emit selectionChanged(true);
        update();
    }
    if (dragging) {
        auto const& points = toneCurve->GetControlPoints(ch);
        float const selected = Selection();
        // The first and last points may be dragged past the edge, where they are clamped, but are
        // not removed that way.
        endPointGrabbed = !points.empty() &&
                          (selected == points.begin()->first || selected == points.rbegin()->first);
        if (selected != -1.0f) {
            emit mouseMoved(selected, toneCurve->SampleRaw(ch, selected), true, false);
        }
    }
    event->accept();
}

void CurveCanvas::mouseMoveEvent(QMouseEvent* event) {
    QToolTip::hideText();
    QPoint const unmirrored = event->position().toPoint();
    QPoint const p = Mirrored(unmirrored);
    QPoint const global = event->globalPosition().toPoint();
    int const step = global.x() - lastCursorPos.x();
    lastHorizontalStep = (step > 0) - (step < 0);
    lastCursorPos = global;
    ToneCurve::enChannel const ch = Current();

    if (dragging) {
        if (!rect().contains(unmirrored) && !endPointGrabbed) {
            // An inner point dragged off the canvas goes at once.
            float const selected = Selection();
            if (selected != -1.0f) {
                emit selectionChanged(false);
                toneCurve->RemoveControlPoint(ch, selected, true);
                emit curveChanged();
                update();
            }
        } else {
            double const w = width();
            double const h = height();
            auto const output = float(std::clamp((h + grabOffsetY - p.y()) / h, 0.0, 1.0));
            auto const input = float(std::clamp((p.x() + grabOffsetX) / w, 0.0, 1.0));
            float const selected = Selection();
            if (input == selected) {
                toneCurve->AddControlPoint(ch, input, {output});
            } else if (HasPointAt(input)) {
                // Points never share an input: hold this one back and nudge the
                // cursor on, so the next move passes the other point.
                if (rect().contains(mapFromGlobal(QCursor::pos()))) {
                    QCursor::setPos(global.x() + lastHorizontalStep, global.y());
                    QWidget::mouseMoveEvent(event);
                }
                return;
            } else {
                if (selected != -1.0f) toneCurve->RemoveControlPoint(ch, selected, false);
                toneCurve->AddControlPoint(ch, input, {output});
                toneCurve->SelectControlPoint(ch, input);
            }
            emit mouseMoved(input, toneCurve->SampleRaw(ch, input), true, false);
            update();
            emit curveChanged();
            emit selectionChanged(true);
        }
    }
    // Inverse of the normal mapping: pixel (130, 194) reads as (0.5, 0.25). The margin gives
    // values slightly outside 0..1.
    if (Selection() == -1.0f) {
        emit mouseMoved((p.x() - 2) / 256.0f, (258 - p.y()) / 256.0f, rect().contains(p), true);
    }
    setCursor(dragging || HitTest(p) != -1.0f ? Qt::CrossCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void CurveCanvas::mouseReleaseEvent(QMouseEvent* event) {
    // The left button is still down, so another one was released and the drag goes on.
    if (event->buttons() & Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    ToneCurve::enChannel const ch = Current();
    if (dragging) {
        // One step covers the whole drag, however many moves it had.
        emit AddUndoStep();
        float const selected = Selection();
        if (!rect().contains(event->position().toPoint()) && !endPointGrabbed &&
            selected != -1.0f) {
            toneCurve->RemoveControlPoint(ch, selected, true);
            emit selectionChanged(false);
            update();
        }
    }
    if (Selection() != -1.0f) emit selectionChanged(true);
    endPointGrabbed = false;
    dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Out-of-range entries are clamped and reported back through mouseMoved: 150 moves the point to
// 1.0. A selection of -1 cannot equal x, which lies within 0..1, so it reaches the second early
// return.
void CurveCanvas::changeInput(double d) {
    double const c = std::clamp(d, 0.0, 100.0);
    bool const outOfRange = d < 0.0 || d > 100.0;
    ToneCurve::enChannel const ch = Current();
    auto x = float(c / 100.0);
    float const selected = Selection();
    if (x == selected) {
        if (outOfRange) emit mouseMoved(x, toneCurve->SampleRaw(ch, x), true, false);
        return;
    }
    if (selected == -1.0f) return;
    if (!HasPointAt(x)) {
        MoveSelectedTo(x);
        if (outOfRange) emit mouseMoved(x, toneCurve->SampleRaw(ch, x), true, false);
        update();
        emit curveChanged();
        return;
    }
    // Taken: try one percent above, then one below.
    auto const above = float((c + 1.0) / 100.0);
    auto const below = float((c - 1.0) / 100.0);
    // The selected point may itself be the neighbor. Stepping from 51 down to a taken 50 finds
    // 0.51 occupied by it and goes on to 0.49, thus passing the other point.
    if (!HasPointAt(above) && c < 99.0) {
        x = above;
    } else if (!HasPointAt(below) && c > 1.0) {
        x = below;
    } else {
        auto const& points = toneCurve->GetControlPoints(ch);
        auto const point = points.find(selected);
        if (point != points.end()) emit mouseMoved(selected, point->second.y, true, false);
        return;
    }
    MoveSelectedTo(x);
    emit mouseMoved(x, toneCurve->SampleRaw(ch, x), true, false);
    update();
    emit curveChanged();
}

// Re-adds the point at its own input with the new output; an entry of -5 becomes 0 and is reported
// back.
void CurveCanvas::changeOutput(double d) {
    double const c = std::clamp(d, 0.0, 100.0);
    ToneCurve::enChannel const ch = Current();
    float const selected = Selection();
    if (selected == -1.0f) return;
    toneCurve->RemoveControlPoint(ch, selected, false);
    toneCurve->AddControlPoint(ch, selected, {float(c / 100.0)});
    toneCurve->SelectControlPoint(ch, selected);
    update();
    if (d < 0.0 || d > 100.0) {
        emit mouseMoved(selected, toneCurve->SampleRaw(ch, selected), true, false);
    }
    emit curveChanged();
}

void CurveCanvas::deleteSelectedPoint() {
    float const selected = Selection();
    if (selected == -1.0f) return;
    toneCurve->RemoveControlPoint(Current(), selected, true);
    emit selectionChanged(false);
    emit curveChanged();
    update();
    emit AddUndoStep();
}

bool CurveCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* const help = static_cast<QHelpEvent*>(event);
        QString const text =
            HitTest(Mirrored(help->pos())) != -1.0f
                ? tr("Drag this point to reposition it or to remove it from the curve")
                : tr("Add or remove control points to shape the custom curve");
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    // Without a selected point the readout follows the cursor, so it is reset when the cursor
    // leaves.
    if (event->type() == QEvent::Leave && Selection() == -1.0f) {
        emit mouseMoved(-1.0f, -1.0f, false, true);
    }
    return QWidget::event(event);
}
