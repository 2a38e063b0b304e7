/*
 * Both helpers poll every 10 ms for the active modal widget, because a modal box holds its caller
 * in a nested event loop that still delivers timer ticks.
 */
#include "framework/support/ModalBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

namespace framework_test {

void NoteNextMessageBox(ShownBox& shown, QString const& picture) {
    auto* const poll = new QTimer;
    poll->setInterval(10);
    // picture is captured by value and shown by reference, so shown must outlive the wait for the
    // box.
    QObject::connect(poll, &QTimer::timeout, [poll, &shown, picture] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        shown = {box->windowTitle(), box->text(), box->textFormat()};
        if (!picture.isEmpty()) box->grab().save(picture);
        box->close();
    });
    poll->start();
}

BoxWatcher::BoxWatcher(std::function<void(QString const&)> whileOpen, QString firstPicture)
    : whileOpen(std::move(whileOpen)), firstPicture(std::move(firstPicture)) {
    QObject::connect(&poll, &QTimer::timeout, [this] { Poll(); });
    poll.start(10);
}

void BoxWatcher::Poll() {
    auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    int visible = 0;
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window) && window->isVisible()) ++visible;
    }
    mostVisible = std::max(mostVisible, visible);
    // A box takes two ticks: the first notes its text and returns, the second finds that text last
    // in texts and closes the box.
    if (texts.isEmpty() || texts.last() != box->text()) {
        texts << box->text();
        if (texts.size() == 1 && !firstPicture.isEmpty()) box->grab().save(firstPicture);
        whileOpen(box->text());
        return;
    }
    box->close();
}

}  // namespace framework_test
