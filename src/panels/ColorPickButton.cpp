/*
 * Runs a color pick as a short application-wide mode: GetColor installs the button as an event
 * filter on the application and sets an override cursor, and eventFilter swallows mouse moves and
 * presses until a button is released. That release reads the preview pixel, EndPick undoes filter
 * and cursor, and the signals go out afterwards, so their receivers already find picking finished.
 */
#include "panels/ColorPickButton.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPixmap>
#include <optional>

#include "panels/PreviewPixelSource.h"
#include "platform/Console.h"

ColorPickButton::ColorPickButton(int level, QWidget* parent) : QToolButton(parent), level(level) {
    setIcon(QIcon(IconPath(level)));
}

// The override cursor belongs to the application, so a button destroyed during a pick would leave
// it set.
ColorPickButton::~ColorPickButton() {
    if (picking) EndPick();
}

QString ColorPickButton::IconPath(int level) {
    switch (level) {
        case -1:
            return QStringLiteral(":/icons/eyedropper_black_16_normal.png");
        case 0:
            return QStringLiteral(":/icons/eyedropper_gray_16_normal.png");
        default:
            return QStringLiteral(":/icons/eyedropper_white_16_normal.png");
    }
}

void ColorPickButton::GetColor() {
    emit ChangeShowOriginal(true);
    Zk_WriteToConsole("GetColor \n");
    picking = true;
    qApp->installEventFilter(this);
    // The hot spot is the pipette's tip, the icon's lower left corner.
    QApplication::setOverrideCursor(QCursor(QPixmap(IconPath(level)), 0, 15));
}

void ColorPickButton::EndPick() {
    qApp->removeEventFilter(this);
    picking = false;
    QApplication::restoreOverrideCursor();
}

bool ColorPickButton::eventFilter(QObject* watched, QEvent* event) {
    if (!picking) return QToolButton::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            break;
        default:
            return QToolButton::eventFilter(watched, event);
    }
    QPoint const global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // Read while the preview still shows the unprocessed photo: leaving that
    // view repaints it, and the pick is meant to come from the photo itself.
    std::optional<QRgb> pixel;
    // A graphics view receives the mouse on its viewport, so the widget found there is the
    // viewport and its parent the view. Elsewhere pixel stays empty and colorSelected is not
    // emitted.
    QWidget* const under = QApplication::widgetAt(global);
    if (under) {
        if (auto* const view = qobject_cast<QGraphicsView*>(under->parentWidget())) {
            pixel = CurrentPreviewPixelSource().PixelAt(*view, under->mapFromGlobal(global));
        }
    }
    EndPick();
    emit ChangeShowOriginal(false);
    if (pixel) emit colorSelected(level, *pixel);
    return true;
}
