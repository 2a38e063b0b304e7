/*
 * Paints a black-and-white ramp whose direction follows one flag shared by all bars, which a click
 * on one of them flips.
 */
#include "panels/CanvasBar.h"

#include <QLinearGradient>
#include <QPainter>

bool CanvasBar::Pigment = false;

CanvasBar::CanvasBar(QWidget* parent) : QWidget(parent) {
    Pigment = false;
}

void CanvasBar::paintEvent(QPaintEvent*) {
    int const w = width();
    int const h = height();
    // A square bar counts as vertical.
    bool const vertical = h >= w;
    QLinearGradient gradient =
        vertical ? QLinearGradient(w / 2, 0, w / 2, h) : QLinearGradient(w, h / 2, 0, h / 2);
    gradient.setColorAt(0.0, Pigment ? Qt::black : Qt::white);
    gradient.setColorAt(1.0, Pigment ? Qt::white : Qt::black);
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
    painter.drawRect(0, 0, w - 2, h - 2);
}

void CanvasBar::mouseReleaseEvent(QMouseEvent*) {
    // Flipped before the signal, so a slot already reads the new orientation.
    Pigment = !Pigment;
    emit clicked();
}
