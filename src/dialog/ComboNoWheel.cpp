/*
 * Ignores wheel events so that Qt passes them to the parent.
 */
#include "dialog/ComboNoWheel.h"

#include <QWheelEvent>

void ComboNoWheel::wheelEvent(QWheelEvent* event) {
    event->ignore();
}
