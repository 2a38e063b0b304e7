/*
 * Starts the installer: it reads the settings from the command line, builds the tool runner, file
 * operations and prompts that the controller is given, shows the controller's window and runs the
 * event loop.
 */
#include <QApplication>
#include <QWidget>

#include "FileOperations.h"
#include "InstallerPrompts.h"
#include "InstallerSettings.h"
#include "SetupController.h"
#include "ToolRunner.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmo-installer"));
    installer::InstallerSettings const settings =
        installer::InstallerSettings::FromArguments(QApplication::arguments());
    installer::ProcessToolRunner runner = installer::ProcessToolRunner::ForCurrentUser();
    installer::FileOperations files;
    installer::DialogPrompts prompts;
    installer::SetupController controller(settings, runner, files, prompts);
    // Queued, so that a request made before exec() is delivered once the loop runs; a direct
    // quit() would have no effect that early.
    QObject::connect(&controller, &installer::SetupController::terminateRequested, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    controller.window()->show();
    return QApplication::exec();
}
