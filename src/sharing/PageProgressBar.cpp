/*
 * Paints the bar through the base class first, so the caption drawn afterwards lies over it.
 */
#include "sharing/PageProgressBar.h"

#include <QPainter>

void myProgressBar::paintEvent(QPaintEvent* event) {
    QProgressBar::paintEvent(event);
    QPainter painter(this);
    painter.drawText(QPointF(5, height() - 6), caption);
}
