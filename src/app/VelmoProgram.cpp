/*
 * Runs the program from registration to exit code. The application is built first, then the main
 * window, which gets the photos from the arguments before the event loop starts. The application
 * holds plain pointers to the window, so they are cleared before the window goes, and the window
 * goes before the application. Failures are thrown to the handlers at the end, which tell the
 * user.
 */
#include "app/VelmoProgram.h"

#include <QFile>
#include <QMessageBox>
#include <memory>
#include <optional>

#include "app/FactoryLooks.h"
#include "app/MainWindow.h"
#include "app/ProductMainWindow.h"
#include "app/QtPoolUnderALimit.h"
#include "app/StandaloneHostApplication.h"
#include "app/StartRefusal.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/PlainMessageBox.h"
#include "host/PhotoIntake.h"
#include "settings/SettingsStore.h"

namespace {

void QueueArguments(MainWindow& window, int argc, char** argv) {
    if (argc <= 1) return;
    PhotoIntake intake;
    // The file system's own encoding, so that any name the shell passed opens.
    for (int i = 1; i < argc; ++i) intake.TakeNamed(QFile::decodeName(argv[i]));
    for (QString const& photo : std::as_const(intake.photos)) window.fileAdded(photo);
    window.filesRefused(intake.refused);
    // Comes last, once the window has every photo and every refusal.
    window.AddedFilesFromCommandLine();
}

}  // namespace

int RunVelmo(int& argc, char** argv) {
    RegisterFilmFilters();
    RegisterSettingsStore();
    bool const listing = AsksForLookList(argc, argv);
    // The list needs no screen: a packager checks an installation without one.
    if (listing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Declared outside the try so that the application still exists in the handlers, where
    // ShowStartupFailure can put its box over it.
    std::unique_ptr<StandaloneHostApplication> app;
    try {
        app = std::make_unique<StandaloneHostApplication>(argc, argv);
        if (listing) return ListFactoryLooks();
        if (std::optional<QString> const refusal = HoldQtsPoolUnderALimit()) {
            throw StandaloneHostApplicationInitException(*refusal);
        }
        // Without a photo window the run could only fail with no word of why.
        if (!GeneralFilter::HasFilterDialogFactory()) {
            throw StandaloneHostApplicationInitException(
                QObject::tr("This copy of %1 has no photo window yet, so it cannot open "
                            "photos.")
                    .arg(app->GetProductName()));
        }
        WarnWhenLooksAreMissing();
        int result = 0;
        {
            std::unique_ptr<MainWindow> const window(CreateMainWindow(&app->hostAdapter));
            app->mainWindow = window.get();
            app->hostAdapter.hostWindow = window.get();
            try {
                QueueArguments(*window, argc, argv);
                // Where this answers true, no window is shown, the event loop never starts and the
                // exit code is 0.
                if (!MainWindow::SendToServerIfPresent()) {
                    window->setVisible(true);
                    result = app->exec();
                }
            } catch (...) {
                // The window is destroyed as the exception leaves this block, so the pointers are
                // cleared first here too.
                app->mainWindow = nullptr;
                app->hostAdapter.hostWindow = nullptr;
                throw;
            }
            app->mainWindow = nullptr;
            app->hostAdapter.hostWindow = nullptr;
        }
        // Done after the window is gone but before the application, which holds the host adapter.
        app->hostAdapter.DestroyImagePyramid();
        app.reset();
        return result;
    } catch (StandaloneHostApplicationInitException const& error) {
        ShowStartupFailure(argc, argv, error.message);
    } catch (...) {
        ShowStartupFailure(argc, argv,
                           QObject::tr("A general error occurred while starting the application.  "
                                       "Reinstalling may fix the problem."));
    }
    return -1;
}
