// Every box the test programs show is written to the output ("box <title>:
// <text>") and closed.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

namespace {

void CloseBoxes() {
    auto* const poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        std::printf("box %s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
        std::fflush(stdout);
        box->reject();
    });
    poll->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(CloseBoxes)
