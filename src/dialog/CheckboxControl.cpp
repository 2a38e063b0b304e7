/*
 * Ties a check box to one parameter key: state changes emit ValueChanged, and clicks also emit
 * AddUndoStep.
 */
#include "dialog/CheckboxControl.h"

#include <QVBoxLayout>

CheckboxControl::CheckboxControl(int key, QString const& label, QString const& tooltip)
    : key(key), checkBox(new QCheckBox(label, this)) {
    setToolTip(tooltip);
    connect(checkBox, &QCheckBox::stateChanged, this, &CheckboxControl::OnCheckboxStateChanged);
    connect(checkBox, &QCheckBox::clicked, this, &CheckboxControl::OnClicked);
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkBox);
}

void CheckboxControl::OnCheckboxStateChanged(int state) {
    emit ValueChanged(key, state != 0);
}

void CheckboxControl::OnClicked(bool) {
    // Qt does not emit clicked for setChecked, so SetValueWithKey adds no undo step.
    emit AddUndoStep();
}

void CheckboxControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    checkBox->setChecked(value.toBool());
}
