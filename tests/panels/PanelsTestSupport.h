/*
 * Plays mouse input to a widget without a real pointer. Press, Drag, Hover and Release differ in
 * the button that caused the event and the buttons held during it.
 */
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QString>
#include <QWidget>

#include "support/OutputPath.h"

namespace panels_test {

using velmo::test::OutputPath;

// Sends a mouse event at a widget position; the global position follows
// from the widget's place.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and callers can
    // check results at once.
    QCoreApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
}
inline void Drag(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
}
inline void Hover(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}
// The released button no longer counts as held.
inline void Release(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

}  // namespace panels_test
