#include "framework/support/ModalBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>

namespace framework_test {

void NoteNextMessageBox(ShownBox& shown, QString const& picture) {
    auto* const poll = new QTimer;
    poll->setInterval(10);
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

}  // namespace framework_test
