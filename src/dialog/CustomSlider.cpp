#include "dialog/CustomSlider.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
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

int CustomSlider::LabelBandHeight() const {
    // A slider without a label (the channel mixer's) is all groove; one
    // squeezed below its hint gives the groove at least as much as the label.
    if (label.isEmpty()) return 0;
    return std::clamp(height() - kLabelHeight, 0, kLabelHeight);
}

QRect CustomSlider::LabelRect() const {
    return QRect(0, 0, width(), LabelBandHeight());
}

QString CustomSlider::ShownLabel() const {
    return fontMetrics().elidedText(label, Qt::ElideRight, width());
}

QString CustomSlider::LabelToolTip() const {
    if (ShownLabel() == label) return {};
    QString help;
    for (QWidget const* holder = parentWidget(); holder && help.isEmpty();
         holder = holder->parentWidget())
        help = holder->toolTip();
    return help.isEmpty() ? label : label + QLatin1Char('\n') + help;
}

bool CustomSlider::event(QEvent* event) {
    // A whole label stays with the control's own help; a shortened one is
    // shown whole in front of it.
    if (event->type() == QEvent::ToolTip) {
        QString const tip = LabelToolTip();
        if (!tip.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
            return true;
        }
    }
    return QSlider::event(event);
}

void CustomSlider::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    option->rect.setTop(option->rect.top() + LabelBandHeight());
}

QRect CustomSlider::SubControlRect(QStyle::SubControl part) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, part, this);
}

QRect CustomSlider::GrooveRect() const {
    return SubControlRect(QStyle::SC_SliderGroove);
}

void CustomSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect const groove = GrooveRect();
        QRect const handle = SubControlRect(QStyle::SC_SliderHandle);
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
        QRect const groove = GrooveRect();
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
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, ShownLabel());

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
