/*
 * Paints the canvas from back to front: frames and grid, the other channels, the current channel
 * with its diagonal, adjusted curve and control points, and at last both frames again. Curves are
 * sampled from the tone curve on each paint and mapped through ToWidgetSpace, which handles the
 * orientation, so nothing is cached between paints.
 */
#include <QPainter>
#include <QPolygon>

#include "panels/CurveCanvas.h"

namespace {

QColor const kGridGrey(205, 205, 205);

// Outline whose corner pixels (l, t) and (r, b) are both painted.
void Outline(QPainter& painter, int l, int t, int r, int b) {
    painter.drawRect(l, t, r - l, b - t);
}

QColor ChannelColor(ToneCurve::enChannel channel) {
    switch (channel) {
        case ToneCurve::kRed:
            return Qt::red;
        case ToneCurve::kGreen:
            return Qt::green;
        case ToneCurve::kBlue:
            return Qt::blue;
        default:
            return Qt::black;
    }
}

}  // namespace

void CurveCanvas::paintEvent(QPaintEvent*) {
    int const w = width();
    int const h = height();
    QPainter painter(this);
    painter.setPen(Qt::black);
    Outline(painter, 0, 0, w - 2, h - 2);
    painter.setPen(kGridGrey);
    Outline(painter, 2, 2, w - 4, h - 4);
    // Each pair of squares meets at the diagonal. For 65 they span 2..65 and 66..256, and their
    // inner edges form one vertical and one horizontal grid line across the area.
    for (int corner : {65, 129, 193}) {
        Outline(painter, 2, 2, corner, corner);
        Outline(painter, corner + 1, corner + 1, w - 4, h - 4);
    }

    // The master channel last, so that it lies on top.
    for (int c = ToneCurve::kChannels - 1; c >= 0; --c) {
        auto const drawn = static_cast<ToneCurve::enChannel>(c);
        if (grayMode && drawn != ToneCurve::kMaster) continue;
        // With the master channel selected, other channels appear only if they differ from their
        // default; with another one selected, it stands alone.
        if (channel == ToneCurve::kMaster) {
            if (drawn != ToneCurve::kMaster && !toneCurve->DefaultCurve(drawn)) continue;
        } else if (drawn != channel) {
            continue;
        }
        DrawChannel(painter, drawn);
    }

    // DrawChannel leaves antialiasing and a brush set, and its lines may have covered the frames.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kGridGrey);
    Outline(painter, 2, 2, w - 4, h - 4);
    painter.setPen(Qt::black);
    Outline(painter, 0, 0, w - 2, h - 2);
}

void CurveCanvas::DrawChannel(QPainter& painter, ToneCurve::enChannel drawn) {
    bool const current = drawn == channel;
    if (current) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(kGridGrey);
        painter.drawLine(ToWidgetSpace(0.0f, 0.0f), ToWidgetSpace(1.0f, 1.0f));
    }
    // Width 0 is a cosmetic pen, one pixel wide at any scale.
    QPen pen(ChannelColor(drawn), current ? 2 : 0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, current);
    QPolygon raw;
    // Dividing by 255 makes the last sample exactly 1.0.
    for (int i = 0; i <= 255; ++i) {
        float const x = i / 255.0f;
        raw << ToWidgetSpace(x, toneCurve->SampleRaw(drawn, x));
    }
    painter.drawPolyline(raw);
    if (!current) return;

    if (toneCurve->HasSecondCurve(drawn)) {
        QPolygon adjusted;
        for (int i = 0; i <= 255; ++i) {
            float const x = i / 255.0f;
            adjusted << ToWidgetSpace(x, toneCurve->Sample(drawn, x));
        }
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawPolyline(adjusted);
    }

    painter.setPen(Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, true);
    float const selected = toneCurve->GetSelection(drawn);
    for (auto const& [x, point] : toneCurve->GetControlPoints(drawn)) {
        QPoint const at = ToWidgetSpace(x, point.y);
        // Angles count sixteenths of a degree, so 360 * 16 closes the circle.
        if (x == selected) {
            painter.setBrush(Qt::NoBrush);
            painter.drawChord(at.x() - 5, at.y() - 5, 10, 10, 0, 360 * 16);
        } else {
            painter.setBrush(Qt::white);
            painter.drawChord(at.x() - 3, at.y() - 3, 6, 6, 0, 360 * 16);
        }
    }
}
