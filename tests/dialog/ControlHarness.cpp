/*
 * Feeds synthetic input events straight to a widget and records what a control emits in response.
 * Events go through sendEvent(), which returns after the widget has handled them, so a test can
 * read the log on the next line. Values and undo steps share one list, which keeps their order
 * relative to each other.
 */
#include "ControlHarness.h"

#include <QFocusEvent>

namespace dialog_test {

SignalLog::SignalLog(ParameterControl* control) {
    connect(control, &ParameterControl::ValueChanged, this, &SignalLog::OnValue);
    // Looked up by name in the control's real class at run time, so the ParameterControl type need
    // not declare this signal itself.
    connect(control, SIGNAL(AddUndoStep()), this, SLOT(OnUndo()));
}

QVector<Report> SignalLog::Values() const {
    QVector<Report> values;
    for (Report const& r : reports) {
        if (!r.undo) values.push_back(r);
    }
    return values;
}

int SignalLog::UndoSteps() const {
    int count = 0;
    for (Report const& r : reports) count += r.undo ? 1 : 0;
    return count;
}

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
    SendMouse(widget, QEvent::MouseButtonPress, at, button, button);
}

// A move is caused by no button, so the button argument is NoButton and a drag shows only in the
// held buttons.
void Move(QWidget* widget, QPoint at, Qt::MouseButtons held) {
    SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}

void Release(QWidget* widget, QPoint at, Qt::MouseButton button) {
    SendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Sends the double-click event alone, without the press and release that come before it with a
// real mouse.
void DoubleClick(QWidget* widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
}

bool Wheel(QWidget* widget, int angle) {
    QPointF const centre = QRectF(widget->rect()).center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Starts out accepted, so a false result means that a handler explicitly ignored the event.
    event.setAccepted(true);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Runs the widget's focus-out handling only; the application's actual focus widget stays as it
// was.
void FocusOut(QWidget* widget) {
    QFocusEvent event(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

}  // namespace dialog_test
