/*
 * Builds the slider half of the control and relays its signals; the number box stays null until a
 * subclass makes it.
 */
#include "dialog/SliderControl.h"

SliderControl::SliderControl(int key, QString const& label, QString const& tooltip)
    : key(key), slider(new CustomSlider(Qt::Horizontal, this)), layout(new QHBoxLayout(this)) {
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    // Clicking or tabbing never moves the keyboard focus to the slider.
    slider->setFocusPolicy(Qt::NoFocus);
    slider->SetLabel(label);
    connect(slider, &CustomSlider::AddUndoStep, this, &SliderControl::EmitUndoStep);
    setToolTip(tooltip);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(1);
    layout->addWidget(slider, 0);
    layout->addSpacing(5);
}

void SliderControl::OnSliderValueChanged(int v) {
    // The raw position is sent as the value.
    emit ValueChanged(key, v);
}

void SliderControl::EmitUndoStep() {
    emit AddUndoStep();
}
