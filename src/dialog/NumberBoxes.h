#pragma once

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

// The text field of a number box. Command+Z and Command+Y go to the slider
// control that holds the box, so that the dialog's undo and redo act instead
// of the field's own.
class NumberLineEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class IntLineEdit : public NumberLineEdit {
    Q_OBJECT

public:
    using NumberLineEdit::NumberLineEdit;
};

class DoubleLineEdit : public NumberLineEdit {
    Q_OBJECT

public:
    using NumberLineEdit::NumberLineEdit;
};

// Number box of an integer slider control: leaves the wheel to its parents,
// steps by 10 with Shift, and closes an undo step (editingFinished) when an
// arrow or page key or the mouse is released. On focus loss it commits what
// was typed, empty or not, clamped into its range.
class IntSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit IntSpinBox(QWidget* parent = nullptr);

    IntLineEdit* TextField() const { return textField; }
    void stepBy(int steps) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    IntLineEdit* textField;
};

// Number box of a floating-point slider control; as IntSpinBox, but focus
// loss leaves the typed text to the toolkit.
class DoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);

    DoubleLineEdit* TextField() const { return textField; }
    void stepBy(int steps) override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    DoubleLineEdit* textField;
};
