/*
 * Draws the scaled copy unstretched at the top-left corner, and nothing while that copy is null.
 */
#include "camera/ScalingBackgroundWidget.h"

#include <QPainter>

ScalingBackgroundWidget::ScalingBackgroundWidget(QWidget* parent) : QWidget(parent) {}

void ScalingBackgroundWidget::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), scaledPicture);
}
