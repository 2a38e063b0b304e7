#pragma once

#include "dialog/ParameterControl.h"

class CustomSlider;
class IntSpinBox;
class QCheckBox;
class QVBoxLayout;

// Edits the Black and White grey mix (the channel-mixer text): one slider and
// number box per channel, -100..100 percent, and "Equalize Channels", which
// keeps the three adding up to 100 by rescaling the channels the user did not
// move. Channels the user did not move keep their exact numbers (a loaded
// 33.33 stays 33.33 although its slider shows 33), and every number sent lies
// in the sliders' range.
class ChannelMixerControl : public ParameterControl {
    Q_OBJECT

public:
    explicit ChannelMixerControl(int key);

    QVector<int> GetKeys() const override { return {key}; }

    CustomSlider* RedSlider() const { return redSlider; }
    CustomSlider* GreenSlider() const { return greenSlider; }
    CustomSlider* BlueSlider() const { return blueSlider; }
    IntSpinBox* RedBox() const { return redBox; }
    QCheckBox* EqualizeBox() const { return equalizeBox; }
    double MixRed() const { return mixRed; }
    double MixGreen() const { return mixGreen; }
    double MixBlue() const { return mixBlue; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void OnRedValueChanged(int val);
    void OnGreenValueChanged(int val);
    void OnBlueValueChanged(int val);
    void SendUndoStep();
    void OnEqualizeCheckboxChanged(int state);

private:
    CustomSlider* AddRow(QVBoxLayout* column, QString const& label, QString const& tooltip,
                         IntSpinBox** box);
    // The changed channel and the two others in their equalizing order.
    void ChannelMoved(double& changed, double& first, double& second, int val,
                      CustomSlider* firstSlider, CustomSlider* secondSlider);
    void Equalize(double changed, double& first, double& second);
    void ShowNumbers(std::initializer_list<CustomSlider*> sliders);
    void SendNewValues();

    CustomSlider* redSlider;
    CustomSlider* greenSlider;
    CustomSlider* blueSlider;
    IntSpinBox* redBox = nullptr;
    QCheckBox* equalizeBox;
    double mixRed = 0.0;
    double mixGreen = 0.0;
    double mixBlue = 0.0;
    int key;
    bool updating = false;
};
