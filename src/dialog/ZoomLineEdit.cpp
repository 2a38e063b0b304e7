#include "dialog/ZoomLineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {

unsigned short LowBits(int key) {
    return static_cast<unsigned short>(key & 0xFFFF);
}

}  // namespace

ZoomLineEdit::ZoomLineEdit() : QLineEdit(nullptr) {
    for (int key : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Delete,
                    Qt::Key_Down, Qt::Key_Period, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Escape}) {
        acceptedKeys.insert(LowBits(key));
    }
}

bool ZoomLineEdit::IsUndoOrRedo(QKeyEvent const* event) {
    return (event->modifiers() & Qt::ControlModifier) &&
           (event->key() == Qt::Key_Z || event->key() == Qt::Key_Y) && !event->isAutoRepeat();
}

bool ZoomLineEdit::event(QEvent* event) {
    // A line edit claims Ctrl+Z and Ctrl+Y before shortcuts are tried; leaving
    // them unclaimed lets the dialog's undo and redo shortcuts take them.
    if (event->type() == QEvent::ShortcutOverride && IsUndoOrRedo(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QLineEdit::event(event);
}

void ZoomLineEdit::keyPressEvent(QKeyEvent* event) {
    if (IsUndoOrRedo(event)) {
        // The dialog's undo and redo, not the entry's own.
        QWidget* const grandparent = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        if (grandparent) QApplication::sendEvent(grandparent, event);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        textModified();
        // Return here sets the zoom and nothing else: passed on, it would
        // press the dialog's default button and close the dialog.
        event->accept();
        return;
    }
    QString const text = event->text();
    if (text.isEmpty() || text.at(0).isNumber() || acceptedKeys.contains(LowBits(event->key()))) {
        QLineEdit::keyPressEvent(event);
    }
}

void ZoomLineEdit::focusOutEvent(QFocusEvent* event) {
    textModified();
    QLineEdit::focusOutEvent(event);
}

void ZoomLineEdit::textModified() {
    if (text() == lastText) return;
    lastText = text();
    QString number = lastText;
    number.replace(QLatin1Char('%'), QLatin1Char(' '));
    bool read = false;
    double const percent = number.trimmed().toDouble(&read);
    if (!read) {
        emit NewZoomLevel(zoomFactor);
        return;
    }
    emit NewZoomLevel(std::clamp(percent / 100.0, 0.01, 32.0));
}

void ZoomLineEdit::newZoomValue(double zoom) {
    {
        QSignalBlocker const quiet(this);
        zoomFactor = zoom;
        double const percent = 100.0 * zoom;
        QString const shown = zoom >= 1.0 ? QString::number(static_cast<long long>(percent))
                                          : QString::number(percent, 'f', 2);
        setText(QStringLiteral("%1 %").arg(shown));
    }
    lastText = text();
}
