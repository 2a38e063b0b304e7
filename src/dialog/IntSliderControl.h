#pragma once

#include "dialog/NumberBoxes.h"
#include "dialog/SliderControl.h"

// Edits an integer key over [min, max]; slider position and value are the
// same number.
class IntSliderControl : public SliderControl {
    Q_OBJECT

public:
    IntSliderControl(int key, QString const& label, QString const& tooltip, int min, int max);
    ~IntSliderControl() override;

    IntSpinBox* SpinBox() const { return spinBox; }

public slots:
    void OnSliderValueChanged(int v) override;
    void onSpinBoxChanged(int v);
    void SetValueWithKey(int k, QVariant value) override;
    void partialChange(QString const& text);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int min;
    int max;
    IntSpinBox* spinBox;
};
