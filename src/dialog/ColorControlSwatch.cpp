#include "dialog/ColorControlSwatch.h"

#include <QMouseEvent>
#include <QPainter>

#include "dialog/HostColors.h"

ColorControlSwatch::ColorControlSwatch(QWidget* parent) : QWidget(parent) {
    setFixedSize(32, 24);
}

void ColorControlSwatch::SetColor(ZkColor const& c) {
    colour = c;
    update();
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressed && !pickerOpen) {
        pickerOpen = true;
        // The picker works on a copy, so a cancelled pick cannot leave a
        // half-changed colour behind.
        ZkColor picked = colour;
        int const result = HostColors().PickColor(picked.colorSpace, picked.components);
        pickerOpen = false;
        if (result == 0) {
            colour = picked;
            emit ColorPicked(colour);
            update();
        }
    }
    pressed = false;
}

void ColorControlSwatch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(isEnabled() ? Qt::black : Qt::lightGray);
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen strokes the outline over the pixels (0, 0) to (width - 2, height - 2).
    painter.drawRect(QRect(0, 0, width() - 2, height() - 2));
    if (isEnabled()) {
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), colour.ToQColor());
    }
}
