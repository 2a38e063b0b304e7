/*
 * Draws a row of dot and label and switches it between two looks. Both dots are painted once
 * during construction, so a switch only picks a pixmap and adjusts the label's font and palette.
 * Construction and placement both end in setCurrentStep(false), which keeps the flag and the look
 * in agreement.
 */
#include "StepIndicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace installer {

namespace {

QPixmap Dot(QColor const& colour) {
    QPixmap dot(12, 12);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(130));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return dot;
}

}  // namespace

StepIndicator::StepIndicator(QWidget* parent)
    : QWidget(parent),
      indicator(new QLabel(this)),
      label(new QLabel(this)),
      dotBlue(Dot(QColor(40, 110, 220))),
      dotGray(Dot(QColor(170, 170, 170))) {
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 6, 6);
    layout->addWidget(indicator);
    layout->addWidget(label, 1);
    indicator->setFixedSize(14, 14);
    setCurrentStep(false);
}

void StepIndicator::setText(QString const& text) {
    label->setText(text);
}

QString StepIndicator::text() const {
    return label->text();
}

void StepIndicator::placeInParentView(QWidget* parent, QPoint origin) {
    setParent(parent);
    // height() is this class's own, read from the size hint, so the row gets the height its
    // content asks for.
    setGeometry(origin.x(), origin.y(), parent->width(), height());
    // Qt hides a widget when its parent is set, so it must be shown again.
    show();
    setCurrentStep(false);
}

void StepIndicator::setCurrentStep(bool isCurrent) {
    current = isCurrent;
    indicator->setPixmap(current ? dotBlue : dotGray);
    QFont font = label->font();
    font.setBold(current);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, current ? Qt::black : Qt::gray);
    label->setPalette(palette);
}

}  // namespace installer
