// The keys the dialog handles while it exists: every key typed into its own
// window, whichever of its widgets has the focus.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

#include "dialog/FilterDialog.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "settings/SettingsTreeWidget.h"

namespace {

bool IsTextReceiver(QObject const* receiver) {
    return qobject_cast<QLineEdit const*>(receiver) || qobject_cast<QTextEdit const*>(receiver);
}

// Web views type text too; the dialog never links them, so they are known by name.
bool IsTypingReceiver(QObject const* receiver) {
    return IsTextReceiver(receiver) || qobject_cast<QComboBox const*>(receiver) ||
           receiver->inherits("QWebEngineView") || receiver->inherits("QWebView");
}

// Spin boxes take the full stop and the comma as part of a number.
bool TakesDecimalKeys(QObject const* receiver) {
    return qobject_cast<QComboBox const*>(receiver) ||
           qobject_cast<QAbstractSpinBox const*>(receiver);
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Alt;
}

void SetSpaceHeld(bool held) {
    qApp->setProperty("spaceHeld", held);
}

}  // namespace

bool FilterDialog::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type const type = event->type();
    // A key reaches its window first and then the focus widget: the widget's
    // delivery is the one that says who types.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType()) {
        return false;
    }
    // Another window, a dialog opened over this one or a pop-up keeps every
    // key: only what is typed into this dialog steers it.
    if (static_cast<QWidget*>(watched)->window() != this) return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    int const code = key->key();
    bool handled = false;
    Guarded([&] {
        if (type == QEvent::KeyPress) {
            if (key->isAutoRepeat()) {
                bool const swallowed = code == Qt::Key_Space || code == Qt::Key_Comma ||
                                       code == Qt::Key_Period || code == Qt::Key_M;
                handled = swallowed && !IsTextReceiver(watched);
                return;
            }
            if (IsTypingReceiver(watched)) return;
            Qt::KeyboardModifiers const modifiers = key->modifiers();
            if (code == Qt::Key_Space) {
                if (preview) preview->setShowOriginal(true);
                SetSpaceHeld(true);
                if (previewView) previewView->spacePressed();
                handled = true;
                return;
            }
            if (modifiers == Qt::NoModifier) {
                switch (code) {
                    case Qt::Key_H:
                        setHandDrag();
                        handled = true;
                        return;
                    case Qt::Key_Z:
                        setZoomTool();
                        handled = true;
                        return;
                    case Qt::Key_A:
                        setInPreviewTool();
                        handled = true;
                        return;
                    default:
                        break;
                }
            }
            if (IsModifierKey(code) && watched != previewView && previewView) {
                QApplication::sendEvent(previewView, key);
            }
            if (code == Qt::Key_Period && !TakesDecimalKeys(watched)) {
                if (factoryTree) factoryTree->movetoNextSetting();
                handled = true;
                return;
            }
            if (code == Qt::Key_Comma && !TakesDecimalKeys(watched)) {
                if (factoryTree) factoryTree->movetoPreviousSetting();
                handled = true;
                return;
            }
            if (modifiers == Qt::ControlModifier && (code == Qt::Key_A || code == Qt::Key_D)) {
                handled = SetAllBatchThumbnailsSelected(code == Qt::Key_A);
            }
            return;
        }
        if (key->isAutoRepeat()) {
            handled = code == Qt::Key_Space && !IsTextReceiver(watched);
            return;
        }
        if (IsTextReceiver(watched)) return;
        if (code == Qt::Key_Space) {
            SetSpaceHeld(false);
            if (preview) preview->setShowOriginal(false);
            if (previewView) previewView->spaceReleased();
            handled = true;
            return;
        }
        if (IsModifierKey(code) && watched != previewView && previewView) {
            QApplication::sendEvent(previewView, key);
        }
    });
    return handled;
}
