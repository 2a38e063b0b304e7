#pragma once

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "dialog/ParameterControl.h"
#include "imaging/PseudoRandomSequence.h"

// Edits the random-seed key: a button draws a new seed, the field takes a
// typed one when it loses the focus.
//
// The two disagree on 0: the button draws from 0..9998 and sends what it
// draws, while the field takes only 1..9999. Both ranges are what stored
// settings and looks already rely on.
class RandomSeedControl : public ParameterControl {
    Q_OBJECT

public:
    explicit RandomSeedControl(int key);

    QVector<int> GetKeys() const override { return {key}; }
    QPushButton* Button() const { return button; }
    QLineEdit* SeedField() const { return seedField; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int k, QVariant value) override;
    virtual void OnValueChanged();
    void OnButtonPressed();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int key;
    int lowerBound = 0;
    int upperBound = 9999;
    QPushButton* button;
    QLineEdit* seedField;
    QHBoxLayout* layout;
    PseudoRandomSequence random;
};
