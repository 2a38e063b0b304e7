#include "app/StandaloneHostApplication.h"

#include <QFileOpenEvent>
#include <QTimer>

#include "app/MainWindow.h"
#include "framework/Assertions.h"
#include "platform/PhotoArguments.h"

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv)
    : BaseGraphicsApplication(argc, argv) {}

bool StandaloneHostApplication::event(QEvent* event) {
    if (event->type() != QEvent::FileOpen) return BaseGraphicsApplication::event(event);
    if (!mainWindow) return true;
    for (QString const& photo : PhotosNamedBy(static_cast<QFileOpenEvent*>(event)->file())) {
        mainWindow->fileAdded(photo);
    }
    mainWindow->AddedFilesFromCommandLine();
    QTimer::singleShot(0, mainWindow, &MainWindow::sendFilesToHostAdapter);
    return true;
}

void StandaloneHostApplication::ZkAssertFailed(QString fileName, uint lineNumber, QString function,
                                               void* result) {
    Zk_AssertFailed(fileName.toLatin1().constData(), lineNumber, function.toLatin1().constData(),
                    static_cast<int*>(result));
}
