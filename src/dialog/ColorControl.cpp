/*
 * Lets a colour be chosen from the swatch, the menu or the screen, and reports it as text through
 * ValueChanged followed by AddUndoStep. Menu and eyedropper picks run through Choose, while the
 * swatch reports a colour it already shows. Swatch and eyedropper picks also enter the history
 * shared by the living controls. One event filter serves two purposes: it rebuilds the menu when
 * the button is pressed, and it follows the mouse across the application while the eyedropper is
 * active.
 */
#include "dialog/ColorControl.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "dialog/HostColors.h"
#include "dialog/ScreenPixelReader.h"

std::shared_ptr<ColorHistory> ColorControl::history;
int ColorControl::RefCounter = 0;

namespace {

QString const kEyedropperIcon = QStringLiteral(":/icons/eyedropper_16_normal.png");
QString const kMenuIcon = QStringLiteral(":/icons/color_picker_menu_16_normal.png");

ZkColor Rgb(unsigned char r, unsigned char g, unsigned char b) {
    ZkColor c;
    c.SetRGB(r, g, b);
    return c;
}

ZkColor FromRgb(QRgb rgb) {
    return Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

}  // namespace

ColorControl::ColorControl(int key, QString const& label, QString const& tooltip, bool eyedropper)
    : key(key),
      label(new QLabel(label, this)),
      swatch(new ColorControlSwatch(this)),
      menuButton(new QToolButton(this)),
      historyActions(ColorHistory::kSize, nullptr),
      eyedropperOffered(eyedropper) {
    ++RefCounter;
    // The history and the host colours must be in place before InitMenu, which draws its icons
    // from both.
    if (!history) history = std::make_shared<ColorHistory>();
    InitColors();
    setToolTip(tooltip);
    connect(swatch, &ColorControlSwatch::ColorPicked, this, &ColorControl::SwatchColorPicked);

    menuButton->setObjectName(QStringLiteral("colorControlButton"));
    menuButton->setIcon(QIcon(kMenuIcon));
    InitMenu();
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral(
        "QToolButton#colorControlButton "
        "{padding-left:9px;padding-right:11px;padding-top:3px;padding-bottom:3px;}"));
    // The filter sees the press before the button does, so the menu is rebuilt before InstantPopup
    // opens it.
    menuButton->installEventFilter(this);

    auto* const layout = new QHBoxLayout(this);
    layout->addWidget(this->label);
    layout->addWidget(swatch);
    layout->addWidget(menuButton);
    layout->setAlignment(Qt::AlignLeft);

    connect(this, &ColorControl::colorSelected, this, &ColorControl::EyeDropperColorSelected);
}

ColorControl::~ColorControl() {
    // A control that goes while its eyedropper is out must not leave the
    // application with the eyedropper's cursor.
    if (eyedropperActive) EndEyedropper();
    // Dropping the last reference destroys the history, and its destructor saves the colours.
    if (--RefCounter == 0) history.reset();
}

ZkColor ColorControl::GetSelectedColor() const {
    return swatch->Color();
}

// Copies the host's colours. The menu icons and the foreground and background slots use these
// copies, so a later change in the host shows only after this runs again.
void ColorControl::InitColors() {
    white = Rgb(255, 255, 255);
    black = Rgb(0, 0, 0);
    IHostColors& host = HostColors();
    host.GetForegroundColor(foreground.colorSpace, foreground.components);
    host.GetBackgroundColor(background.colorSpace, background.components);
}

// Draws a 16 by 16 icon: a black frame 1 pixel wide, a white ring of 1 pixel inside it, and the
// remaining 12 by 12 pixels in the colour.
QPixmap ColorControl::CreateMenuImage(QColor const& c) {
    QPixmap image(16, 16);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.fillRect(image.rect().adjusted(1, 1, -1, -1), Qt::white);
    painter.fillRect(image.rect().adjusted(2, 2, -2, -2), c);
    return image;
}

void ColorControl::InitMenu() {
    auto fresh = std::make_unique<QMenu>();
    auto const add = [this, &fresh](QIcon const& icon, QString const& text, auto slot) {
        QAction* const action = fresh->addAction(icon, text);
        action->setShortcut(QKeySequence());
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    if (eyedropperOffered)
        add(QIcon(kEyedropperIcon), tr("Eyedropper"), &ColorControl::EyedropperSelected);
    fresh->addSeparator();
    add(CreateMenuImage(foreground.ToQColor()), tr("Foreground Color"),
        &ColorControl::ForegroundSelected);
    add(CreateMenuImage(background.ToQColor()), tr("Background Color"),
        &ColorControl::BackgroundSelected);
    fresh->addSeparator();
    add(CreateMenuImage(QColor(0, 0, 0)), tr("Black"), &ColorControl::BlackSelected);
    add(CreateMenuImage(QColor(255, 255, 255)), tr("White"), &ColorControl::WhiteSelected);
    fresh->addSeparator();
    for (int i = 0; i < ColorHistory::kSize; ++i) {
        QAction* const action = add(CreateMenuImage(history->GetRecentColor(i).ToQColor()),
                                    tr("History %1").arg(i), &ColorControl::ColorHistorySelected);
        // ColorHistorySelected reads this index back to find the colour. The stored pointers move
        // to the new menu's actions here, so RefreshHistoryIcons does not touch those of the menu
        // being dropped.
        action->setData(i);
        historyActions[i] = action;
    }
    // After the swap, fresh holds the previous menu, or null on the first call from the
    // constructor.
    menu.swap(fresh);
    menuButton->setMenu(menu.get());
    // The menu no longer used goes once the button has the new one, after the
    // event that led here has been delivered.
    if (fresh) fresh.release()->deleteLater();
}

void ColorControl::RefreshHistoryIcons() {
    for (int i = 0; i < ColorHistory::kSize; ++i) {
        if (historyActions[i]) {
            historyActions[i]->setIcon(CreateMenuImage(history->GetRecentColor(i).ToQColor()));
        }
    }
}

void ColorControl::SetValueWithKey(int k, QVariant value) {
    if (k != key) return;
    ZkColor shown;
    // Only the swatch changes: no signal goes out, so a value set from outside is not echoed.
    shown.SetComponentsFromText(value.toString());
    swatch->SetColor(shown);
}

// Shows the colour first, then reports the value and closes it with an undo step. The history is
// left alone, so picking a recent colour does not add it again.
void ColorControl::Choose(ZkColor const& c) {
    swatch->SetColor(c);
    emit ValueChanged(key, c.GetComponentsAsText());
    emit AddUndoStep();
}

void ColorControl::SwatchColorPicked(ZkColor const& c) {
    emit ValueChanged(key, c.GetComponentsAsText());
    emit AddUndoStep();
    history->AddColorToHistory(c);
    RefreshHistoryIcons();
}

void ColorControl::ForegroundSelected() {
    Choose(foreground);
}
void ColorControl::BackgroundSelected() {
    Choose(background);
}
void ColorControl::WhiteSelected() {
    Choose(white);
}
void ColorControl::BlackSelected() {
    Choose(black);
}

void ColorControl::ColorHistorySelected() {
    auto* const action = qobject_cast<QAction*>(sender());
    if (!action) return;
    int const index = action->data().toInt();
    // The index must be in range, because GetRecentColor does not check it for the caller.
    if (index < 0 || index >= ColorHistory::kSize) return;
    Choose(history->GetRecentColor(index));
}

void ColorControl::EyedropperSelected() {
    eyedropperActive = true;
    // Filtering the whole application lets the pick follow the mouse over its other widgets too.
    // The override cursor set next is stacked by Qt and needs exactly one matching restore, in
    // eventFilter or EndEyedropper.
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(QCursor(QPixmap(kEyedropperIcon), 0, 15));
}

void ColorControl::EyeDropperColorSelected(QRgb rgb) {
    Choose(FromRgb(rgb));
}

void ColorControl::EndEyedropper() {
    qApp->removeEventFilter(this);
    eyedropperActive = false;
    QApplication::restoreOverrideCursor();
}

bool ColorControl::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type const type = event->type();
    // This comes before the eyedropper check because the menu must be rebuilt whether or not a
    // pick is running. Returning false lets the press go on to open it.
    if (type == QEvent::MouseButtonPress && qobject_cast<QToolButton*>(watched)) {
        InitMenu();
        return false;
    }
    if (!eyedropperActive) return false;
    switch (type) {
        case QEvent::MouseMove: {
            QPoint const at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Moving only previews the colour in the swatch; ValueChanged waits for the release.
            if (auto const pixel = ScreenPixelReader().PixelAt(at))
                swatch->SetColor(FromRgb(*pixel));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            QPoint const at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Tracking ends before the colour is reported, so events raised by the receivers are
            // not taken for part of the pick.
            qApp->removeEventFilter(this);
            eyedropperActive = false;
            // Where the screen cannot be read the pick ends with nothing chosen.
            if (auto const pixel = ScreenPixelReader().PixelAt(at)) {
                // The signal reaches Choose through EyeDropperColorSelected. Choose does not
                // record history, so that is done here afterwards.
                emit colorSelected(*pixel);
                history->AddColorToHistory(FromRgb(*pixel));
                RefreshHistoryIcons();
            }
            QApplication::restoreOverrideCursor();
            return true;
        }
        // Swallowing the press keeps the picking click from also working the widget under the
        // pointer.
        case QEvent::MouseButtonPress:
            return true;
        default:
            return false;
    }
}
