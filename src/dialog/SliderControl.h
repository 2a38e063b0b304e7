#pragma once

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QString>

#include "dialog/CustomSlider.h"
#include "dialog/ParameterControl.h"

// A labelled slider with a number box beside it, both showing the value of
// one numeric key. The subclass makes the number box and maps between the
// slider's positions and the key's values.
class SliderControl : public ParameterControl {
    Q_OBJECT

public:
    SliderControl(int key, QString const& label, QString const& tooltip);

    QVector<int> GetKeys() const override { return {key}; }

    CustomSlider* Slider() const { return slider; }
    QAbstractSpinBox* NumberBox() const { return numberBox; }

signals:
    void AddUndoStep();

public slots:
    virtual void OnSliderValueChanged(int v);
    virtual void EmitUndoStep();

protected:
    int key;
    CustomSlider* slider;
    QAbstractSpinBox* numberBox = nullptr;
    QHBoxLayout* layout;
};
