#pragma once

#include "dialog/NumberBoxes.h"
#include "dialog/SliderControl.h"

// Edits a floating-point key over [min, max] through a slider of 1001
// positions; the number box shows two decimals, the value keeps all digits.
class DoubleSliderControl : public SliderControl {
    Q_OBJECT

public:
    static constexpr int kPositions = 1000;

    DoubleSliderControl(int key, QString const& label, QString const& tooltip, double min,
                        double max);
    ~DoubleSliderControl() override;

    DoubleSpinBox* SpinBox() const { return spinBox; }

public slots:
    void OnSliderValueChanged(int p) override;
    void OnSpinBoxValueChanged(double x);
    void SetValueWithKey(int k, QVariant value) override;
    void partialChange(QString const& text);

private:
    // Slider position of a value, cut toward zero (what typing and the dialog use).
    int TruncatedPosition(double x) const;

    double min;
    double max;
    DoubleSpinBox* spinBox;
};
