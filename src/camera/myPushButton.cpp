/*
 * Draws a button wholly from skin pictures, one per look. The constructor loads them, Reposition
 * makes the scaled copies and sets size and place, and paintEvent draws the copy that ShownLook
 * picks from the flash count, the mouse and the checked state. Nothing is drawn before the first
 * Reposition. A short flash after creation takes the same path while flashCount runs down to zero.
 */
#include "camera/myPushButton.h"

#include <QPainter>
#include <QTimer>

namespace {

constexpr int kFirstFlashMs = 2000;
constexpr int kHoverStepMs = 100;
constexpr int kNormalStepMs = 200;

// File name patterns of the five looks, in the order of myPushButton::Look.
char const* const kPatterns[] = {":/buttons/%1.png", ":/buttons/%1-hover.png",
                                 ":/buttons/%1-pressed.png", ":/buttons/%1-active.png",
                                 ":/buttons/%1-active-hover.png"};

}  // namespace

myPushButton::myPushButton(QWidget* parent, QString const& name, QString const& tooltip,
                           QPoint skinPosition, bool checkable)
    : QToolButton(parent), skinPosition(skinPosition) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tooltip);
    // A plain button loads only the first three pictures; ShownLook never asks it for an active
    // one.
    int const looks = checkable ? kLooks : static_cast<int>(Look::Active);
    for (int look = 0; look < looks; ++look) {
        loaded[look] = QImage(QString::fromLatin1(kPatterns[look]).arg(name));
    }
    setCheckable(checkable);
    setCursor(Qt::ArrowCursor);
    flashCount = 4;
    QTimer::singleShot(kFirstFlashMs, Qt::PreciseTimer, this, &myPushButton::flash);
}

void myPushButton::Reposition(QPoint origin, double scale) {
    for (int look = 0; look < kLooks; ++look) {
        QImage const& picture = loaded[look];
        // Scaled from the loaded picture each time, so repeated resizing does not add up blur.
        scaled[look] = picture.isNull()
                           ? QImage()
                           : picture.scaled(static_cast<int>(picture.width() * scale),
                                            static_cast<int>(picture.height() * scale),
                                            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    resize(Scaled(Look::Normal).size());
    move(origin.x() + static_cast<int>(offset.x() * scale),
         origin.y() + static_cast<int>(offset.y() * scale));
}

myPushButton::Look myPushButton::ShownLook() const {
    // The flash outranks press, hover and checked state: counts 4 and 2 show Normal, 3 and 1 show
    // Hover.
    if (flashCount > 0) return flashCount % 2 == 1 ? Look::Hover : Look::Normal;
    if (isDown()) return Look::Pressed;
    bool const active = isCheckable() && isChecked();
    if (hovered) return active ? Look::ActiveHover : Look::Hover;
    return active ? Look::Active : Look::Normal;
}

void myPushButton::flash() {
    // The flash runs once; a call after it has ended starts no second one.
    if (flashCount <= 0) return;
    // Until the button has been placed it keeps its count and looks again later.
    if (!Scaled(Look::Normal).isNull()) --flashCount;
    update();
    if (flashCount != 0) {
        // The delay follows the new count: 3 holds Hover for 100 ms, 2 holds Normal for 200 ms, 1
        // is Hover again, and 0 starts no further timer.
        QTimer::singleShot(flashCount % 2 == 1 ? kHoverStepMs : kNormalStepMs, Qt::PreciseTimer,
                           this, &myPushButton::flash);
    }
}

void myPushButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    hovered = true;
    update();
}

void myPushButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    hovered = false;
    update();
}

void myPushButton::paintEvent(QPaintEvent*) {
    // The base class does not paint here, so no style frame or menu arrow appears.
    QImage const& picture = Scaled(ShownLook());
    if (picture.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}
