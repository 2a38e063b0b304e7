#pragma once

#include <QCheckBox>

#include "dialog/ParameterControl.h"

// Edits a boolean key with one check box. A value from the dialog that
// changes the box is reported back (without an undo step); the dialog's
// loading state keeps that echo from marking the set as modified.
class CheckboxControl : public ParameterControl {
    Q_OBJECT

public:
    CheckboxControl(int key, QString const& label, QString const& tooltip);

    QVector<int> GetKeys() const override { return {key}; }
    QCheckBox* CheckBox() const { return checkBox; }

signals:
    void AddUndoStep();

public slots:
    virtual void OnCheckboxStateChanged(int state);
    void SetValueWithKey(int k, QVariant value) override;
    virtual void OnClicked(bool checked);

private:
    int key;
    QCheckBox* checkBox;
};
