#pragma once

#include <QComboBox>

// A combo box the mouse wheel passes over, so that rolling it scrolls the
// page that holds the box instead of changing the choice.
class ComboNoWheel : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* event) override;
};
