#pragma once

#include <QString>

#include "dialog/ComboNoWheel.h"
#include "dialog/ParameterControl.h"

// Edits an integer key by choosing among labelled values; each item carries
// its value as user data.
class ListBoxControl : public ParameterControl {
    Q_OBJECT

public:
    ListBoxControl(int key, QString label, QString const& tooltip);

    QVector<int> GetKeys() const override { return {key}; }
    void AddPair(int value, QString const& text);
    ComboNoWheel* ComboBox() const { return comboBox; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int k, QVariant value) override;
    virtual void OnSelectionChanged(int index);
    virtual void OnActivated(int index);

private:
    int key;
    ComboNoWheel* comboBox;
};
