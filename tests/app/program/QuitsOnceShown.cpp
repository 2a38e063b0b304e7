// Built with the program's own main: writes "application" as its application
// object is made, and once a window other than a box is shown, "shown", and
// quits with 0.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

void QuitOnceShown() {
    std::printf("application\n");
    std::fflush(stdout);
    auto* const poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        for (QWidget const* const window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || qobject_cast<QMessageBox const*>(window)) continue;
            std::printf("shown\n");
            std::fflush(stdout);
            poll->stop();
            QCoreApplication::exit(0);
            return;
        }
    });
    poll->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(QuitOnceShown)
