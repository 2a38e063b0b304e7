/*
 * Turns the desktop's file-open events into photos for the main window and keeps exceptions from
 * leaving event delivery. File-open events are handled in event and the rest go to the base class.
 * In notify a caught exception is put into words, written to the standard error and, unless a
 * failure is already being told, shown in a message box.
 */
#include "app/StandaloneHostApplication.h"

#include <QFileOpenEvent>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <new>

#include "app/MainWindow.h"
#include "framework/Assertions.h"
#include "framework/PlainMessageBox.h"
#include "host/PhotoIntake.h"
#include "imaging/budget/MemoryRefusal.h"

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv)
    : BaseGraphicsApplication(argc, argv) {}

bool StandaloneHostApplication::event(QEvent* event) {
    if (event->type() != QEvent::FileOpen) return BaseGraphicsApplication::event(event);
    // With no window set the request is dropped, yet it counts as handled.
    if (!mainWindow) return true;
    PhotoIntake intake;
    intake.TakeNamed(static_cast<QFileOpenEvent*>(event)->file());
    for (QString const& photo : std::as_const(intake.photos)) mainWindow->fileAdded(photo);
    mainWindow->filesRefused(intake.refused);
    mainWindow->AddedFilesFromCommandLine();
    // The sending waits until control is back in the event loop. With the window as context, its
    // destruction before then cancels the call.
    QTimer::singleShot(0, mainWindow, &MainWindow::sendFilesToHostAdapter);
    return true;
}

namespace {

// What an exception that reached the event loop stopped, in the user's words.
QString EscapedFailureText(std::exception_ptr const& failure) {
    // Rethrown to sort the failure by type. bad_alloc derives from std::exception, so its handler
    // must come first; a type outside that family gets the general sentence at the end.
    try {
        std::rethrow_exception(failure);
    } catch (std::bad_alloc const&) {
        QString const text = StandaloneHostApplication::tr(
            "The program ran out of memory, and what it was doing was not finished.");
        QString const held = HeldAgainstOwnLimitText();
        return held.isEmpty() ? text : text + QLatin1Char(' ') + held;
    } catch (std::exception const& error) {
        return StandaloneHostApplication::tr("What the program was doing failed: %1")
            .arg(QString::fromUtf8(error.what()));
    } catch (...) {
    }
    return StandaloneHostApplication::tr("What the program was doing failed.");
}

}  // namespace

bool StandaloneHostApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return BaseGraphicsApplication::notify(receiver, event);
    } catch (...) {
        std::exception_ptr const failure = std::current_exception();
        try {
            QString const text = EscapedFailureText(failure);
            std::fprintf(stderr, "%s\n", qPrintable(text));
            // An event that fails while a failure is being told comes back here with the flag set
            // and stops at the line already written. Told clears the flag on leaving the block, by
            // an exception too.
            if (!tellingAFailure) {
                tellingAFailure = true;
                struct Told {
                    bool& telling;
                    ~Told() { telling = false; }
                } const told{tellingAFailure};
                TellInTurn([text] {
                    return MakePlainMessageBox(nullptr, QMessageBox::Critical,
                                               TranslatedCompanyName(), text, QMessageBox::Ok);
                });
            }
        } catch (...) {
            // Not even the words could be made: the program goes on untold.
        }
    }
    return false;
}

void StandaloneHostApplication::ZkAssertFailed(QString fileName, uint lineNumber, QString function,
                                               void* result) {
    Zk_AssertFailed(fileName.toLatin1().constData(), lineNumber, function.toLatin1().constData(),
                    static_cast<int*>(result));
}
