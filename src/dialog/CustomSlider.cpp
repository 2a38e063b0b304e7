#include "dialog/CustomSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <cstdlib>

namespace {

// How near the groove's centre, in pixels, a drag over a symmetric range snaps to 0.
constexpr int kSnapDistance = 4;
// Room above the groove for the label.
constexpr int kLabelHeight = 17;

}  // namespace

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent) {}

void CustomSlider::SetLabel(QString const& text) {
    label = text;
    update();
}

QSize CustomSlider::sizeHint() const {
    return QSlider::sizeHint() + QSize(0, kLabelHeight);
}

void CustomSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect const groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        QRect const handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        QPoint const pointer = event->position().toPoint();
        int position = 0;
        int span = 0;
        if (orientation() == Qt::Horizontal) {
            int const half = handle.width() / 2;
            position = pointer.x() - (groove.left() + half);
            span = (groove.right() - half) - (groove.left() + half);
        } else {
            int const half = handle.height() / 2;
            position = pointer.y() - (groove.top() + half);
            span = (groove.bottom() - half) - (groove.top() + half);
        }
        // The handle jumps under the pointer, so the ordinary press below
        // starts dragging it from there.
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), position, span,
                                                 option.upsideDown));
        event->accept();
    }
    QSlider::mousePressEvent(event);
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event) {
    if (IsSymmetric() && (event->buttons() & Qt::LeftButton)) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect const groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        int const centre = (groove.left() + groove.right()) / 2;
        if (std::abs(event->position().toPoint().x() - centre) <= kSnapDistance) {
            setValue(0);
            event->accept();
            return;
        }
    }
    QSlider::mouseMoveEvent(event);
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) emit AddUndoStep();
    QSlider::mouseReleaseEvent(event);
}

void CustomSlider::mouseDoubleClickEvent(QMouseEvent* event) {
    setValue(0);
    event->accept();
}

void CustomSlider::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void CustomSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, label);

    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);

    if (IsSymmetric()) {
        int const x = width() / 2;
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(x, 8, x, (height() - 13) / 4 + 5);
    }

    // The handle is drawn last so that it covers the centre mark.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}
