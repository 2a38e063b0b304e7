/*
 * Keeps a slider and a number box on one value in [min, max]. Whichever of the two the user
 * changes sets the other with its signals blocked and then or before that emits ValueChanged, so
 * one edit is reported once. Values from outside set both silently, and half-typed text moves the
 * slider alone.
 */
#include "dialog/DoubleSliderControl.h"

#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

DoubleSliderControl::DoubleSliderControl(int key, QString const& label, QString const& tooltip,
                                         double min, double max)
    : SliderControl(key, label, tooltip), min(min), max(max), spinBox(new DoubleSpinBox(this)) {
    numberBox = spinBox;
    spinBox->setFocusPolicy(Qt::StrongFocus);
    spinBox->setRange(min, max);
    // Holds valueChanged back until Enter, a step or the loss of focus; until then partialChange()
    // follows the typing.
    spinBox->setKeyboardTracking(false);
    layout->addWidget(spinBox);
    slider->setRange(0, kPositions);
    slider->setTickPosition(QSlider::NoTicks);
    connect(slider, &QSlider::valueChanged, this, &DoubleSliderControl::OnSliderValueChanged);
    connect(spinBox, &QDoubleSpinBox::valueChanged, this,
            &DoubleSliderControl::OnSpinBoxValueChanged);
    connect(spinBox, &QDoubleSpinBox::editingFinished, this, &SliderControl::EmitUndoStep);
    connect(spinBox->TextField(), &QLineEdit::textChanged, this,
            &DoubleSliderControl::partialChange);
}

int DoubleSliderControl::TruncatedPosition(double x) const {
    // An empty range has one value, shown at the slider's start.
    if (!(max > min)) return 0;
    // Over [0, 3] the value 2 gives 666.67 and is cut to 666.
    double const p = (kPositions / (max - min)) * (x - min);
    if (!std::isfinite(p)) return 0;
    // The clamp comes before the cast because converting a double beyond int's range is undefined.
    // The slider's own range brings -1 and 1001 back to its ends.
    return static_cast<int>(std::clamp(p, -1.0, kPositions + 1.0));
}

DoubleSliderControl::~DoubleSliderControl() {
    // The slider and number box outlive this part of the object while the
    // widget tree takes them down; what they report then must not reach it.
    disconnect(slider, nullptr, this, nullptr);
    disconnect(spinBox, nullptr, this, nullptr);
    disconnect(spinBox->TextField(), nullptr, this, nullptr);
}

void DoubleSliderControl::OnSliderValueChanged(int p) {
    spinBox->setFocus(Qt::TabFocusReason);
    double const x = min + (max - min) * (p / double(kPositions));
    emit ValueChanged(key, x);
    {
        // Unblocked, the box would run OnSpinBoxValueChanged() and send ValueChanged a second
        // time.
        QSignalBlocker const quiet(spinBox);
        spinBox->setValue(x);
    }
    spinBox->setFocus(Qt::OtherFocusReason);
    spinBox->selectAll();
}

void DoubleSliderControl::OnSpinBoxValueChanged(double x) {
    int p = 0;
    if (max > min) {
        // Rounds to the nearest position, unlike TruncatedPosition(): over [0, 3] the value 2
        // lands on 667.
        p = static_cast<int>(std::floor((x - min) / (max - min) * kPositions + 0.5));
        p = std::clamp(p, 0, kPositions);
    }
    {
        QSignalBlocker const quiet(slider);
        slider->setValue(p);
    }
    emit ValueChanged(key, x);
}

void DoubleSliderControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    double const x = value.toDouble();
    QSignalBlocker const quietSlider(slider);
    QSignalBlocker const quietBox(spinBox);
    slider->setValue(TruncatedPosition(x));
    spinBox->setValue(x);
}

void DoubleSliderControl::partialChange(QString const& text) {
    // Read the way the box writes its numbers, so a local decimal comma counts.
    double const typed = spinBox->locale().toDouble(text);
    // Text that is no number, such as a lone minus, reads as 0.
    QSignalBlocker const quiet(slider);
    slider->setValue(TruncatedPosition(typed));
}
