#include "dialog/IntSliderControl.h"

#include <QSignalBlocker>
#include <QWheelEvent>

IntSliderControl::IntSliderControl(int key, QString const& label, QString const& tooltip, int min,
                                   int max)
    : SliderControl(key, label, tooltip), min(min), max(max), spinBox(new IntSpinBox(this)) {
    numberBox = spinBox;
    spinBox->setFocusPolicy(Qt::StrongFocus);
    spinBox->setRange(min, max);
    spinBox->setKeyboardTracking(false);
    layout->addWidget(spinBox);
    slider->setRange(min, max);
    slider->setTickPosition(QSlider::TicksAbove);
    connect(slider, &QSlider::valueChanged, this, &IntSliderControl::OnSliderValueChanged);
    connect(spinBox->TextField(), &QLineEdit::textChanged, this, &IntSliderControl::partialChange);
    connect(spinBox, &QSpinBox::valueChanged, this, &IntSliderControl::onSpinBoxChanged);
    connect(spinBox, &QSpinBox::editingFinished, this, &SliderControl::EmitUndoStep);
}

IntSliderControl::~IntSliderControl() {
    // The slider and number box outlive this part of the object while the
    // widget tree takes them down; what they report then must not reach it.
    disconnect(slider, nullptr, this, nullptr);
    disconnect(spinBox, nullptr, this, nullptr);
    disconnect(spinBox->TextField(), nullptr, this, nullptr);
}

void IntSliderControl::OnSliderValueChanged(int v) {
    // The box takes the focus with its whole text selected, so that a number
    // typed right after dragging replaces the value.
    spinBox->setFocus(Qt::TabFocusReason);
    emit ValueChanged(key, v);
    {
        QSignalBlocker const quiet(spinBox);
        spinBox->setValue(v);
    }
    spinBox->TextField()->setCursorPosition(0);
    spinBox->selectAll();
}

void IntSliderControl::onSpinBoxChanged(int v) {
    emit ValueChanged(key, v);
    {
        QSignalBlocker const quiet(slider);
        slider->setValue(v);
    }
    spinBox->selectAll();
}

void IntSliderControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    int const v = value.toInt();
    QSignalBlocker const quietSlider(slider);
    QSignalBlocker const quietBox(spinBox);
    slider->setValue(v);
    spinBox->setValue(v);
}

void IntSliderControl::partialChange(QString const& text) {
    QSignalBlocker const quiet(slider);
    slider->setValue(text.toInt());
}

void IntSliderControl::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
