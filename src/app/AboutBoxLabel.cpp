#include "app/AboutBoxLabel.h"

#include <QMouseEvent>

AboutBoxLabel::AboutBoxLabel(QWidget* parent) : QLabel(parent) {}

AboutBoxLabel::AboutBoxLabel(QString const& text, QWidget* parent) : QLabel(text, parent) {}

void AboutBoxLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed = true;
}

// The release reaches the label that took the press, wherever it happens.
void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed) return;
    pressed = false;
    emit clicked();
}
