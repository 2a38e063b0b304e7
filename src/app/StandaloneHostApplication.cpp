#include "app/StandaloneHostApplication.h"

#include <QFileOpenEvent>
#include <QTimer>

#include "app/MainWindow.h"
#include "framework/Assertions.h"
#include "host/PhotoIntake.h"

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv)
    : BaseGraphicsApplication(argc, argv) {}

bool StandaloneHostApplication::event(QEvent* event) {
    if (event->type() != QEvent::FileOpen) return BaseGraphicsApplication::event(event);
    if (!mainWindow) return true;
    PhotoIntake intake;
    intake.TakeNamed(static_cast<QFileOpenEvent*>(event)->file());
    for (QString const& photo : std::as_const(intake.photos)) mainWindow->fileAdded(photo);
    mainWindow->filesRefused(intake.refused);
    mainWindow->AddedFilesFromCommandLine();
    QTimer::singleShot(0, mainWindow, &MainWindow::sendFilesToHostAdapter);
    return true;
}

void StandaloneHostApplication::ZkAssertFailed(QString fileName, uint lineNumber, QString function,
                                               void* result) {
    Zk_AssertFailed(fileName.toLatin1().constData(), lineNumber, function.toLatin1().constData(),
                    static_cast<int*>(result));
}
