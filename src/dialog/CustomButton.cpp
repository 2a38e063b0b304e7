/*
 * Emits doubleClicked before QWidget's handler treats the event as a press.
 */
#include "dialog/CustomButton.h"

void CustomButton::mouseDoubleClickEvent(QMouseEvent* event) {
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
