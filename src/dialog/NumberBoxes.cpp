#include "dialog/NumberBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kShiftStep = 10;

bool IsUndoOrRedo(QKeyEvent const* event) {
    return (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y) &&
           (event->modifiers() & Qt::ControlModifier);
}

bool ClosesStep(QKeyEvent const* event) {
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return !event->isAutoRepeat();
        default:
            return false;
    }
}

// Shift+Up and Shift+Down step by ten at once; true when the key was taken.
bool ShiftStep(QAbstractSpinBox& box, QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ShiftModifier)) return false;
    if (event->key() == Qt::Key_Up) {
        box.stepBy(kShiftStep);
    } else if (event->key() == Qt::Key_Down) {
        box.stepBy(-kShiftStep);
    } else {
        return false;
    }
    event->accept();
    return true;
}

// A single step taken while Shift is held counts ten; page steps stay as they are.
int ShiftedSteps(int steps) {
    if (std::abs(steps) == 1 && (QApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        return steps * kShiftStep;
    }
    return steps;
}

}  // namespace

bool NumberLineEdit::event(QEvent* event) {
    // The field would claim these keys for its own undo; leaving them lets
    // the window's undo and redo shortcuts see them first.
    if (event->type() == QEvent::ShortcutOverride && IsUndoOrRedo(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void NumberLineEdit::keyPressEvent(QKeyEvent* event) {
    if (IsUndoOrRedo(event) && !event->isAutoRepeat()) {
        QWidget* const box = parentWidget();
        if (QWidget* const control = box ? box->parentWidget() : nullptr) {
            QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text());
            QApplication::sendEvent(control, &forwarded);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

IntSpinBox::IntSpinBox(QWidget* parent) : QSpinBox(parent), textField(new IntLineEdit(this)) {
    setLineEdit(textField);
}

void IntSpinBox::stepBy(int steps) {
    QSpinBox::stepBy(ShiftedSteps(steps));
}

void IntSpinBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void IntSpinBox::keyPressEvent(QKeyEvent* event) {
    if (!ShiftStep(*this, event)) QSpinBox::keyPressEvent(event);
}

void IntSpinBox::keyReleaseEvent(QKeyEvent* event) {
    QSpinBox::keyReleaseEvent(event);
    if (ClosesStep(event)) emit editingFinished();
}

void IntSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) emit editingFinished();
    QSpinBox::mouseReleaseEvent(event);
}

void IntSpinBox::focusOutEvent(QFocusEvent* event) {
    // An emptied or partly typed field still commits a number, so that the
    // slider and the parameter never disagree with what the box shows.
    int const typed = lineEdit()->text().toInt();
    if (typed != value()) setValue(std::clamp(typed, minimum(), maximum()));
    lineEdit()->deselect();
    QSpinBox::focusOutEvent(event);
}

DoubleSpinBox::DoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent), textField(new DoubleLineEdit(this)) {
    setLineEdit(textField);
}

void DoubleSpinBox::stepBy(int steps) {
    QDoubleSpinBox::stepBy(ShiftedSteps(steps));
}

void DoubleSpinBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void DoubleSpinBox::keyPressEvent(QKeyEvent* event) {
    if (!ShiftStep(*this, event)) QDoubleSpinBox::keyPressEvent(event);
}

void DoubleSpinBox::keyReleaseEvent(QKeyEvent* event) {
    QDoubleSpinBox::keyReleaseEvent(event);
    if (ClosesStep(event)) emit editingFinished();
}

void DoubleSpinBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) emit editingFinished();
    QDoubleSpinBox::mouseReleaseEvent(event);
}

void DoubleSpinBox::focusOutEvent(QFocusEvent* event) {
    lineEdit()->deselect();
    QDoubleSpinBox::focusOutEvent(event);
}
