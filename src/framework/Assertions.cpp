/*
 * Turns a failed assertion into a console line and, where widgets exist, a question to the user.
 * The application's thread asks directly; another thread has the application's slot ask, waits,
 * and then acts on the answer itself. assertions_enabled is the shared switch that a No turns off.
 */
#include "framework/Assertions.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>
#include <QThread>

#include "platform/Console.h"
#include "platform/Debugger.h"

bool assertions_enabled = true;

namespace {

// Held by a reporting thread for as long as its question is open, so further threads queue behind
// it.
QMutex AssertionMutex;

void ActOnAnswer(int answer) {
    if (answer == QMessageBox::Yes) return;
    if (answer == QMessageBox::No) {
        assertions_enabled = false;
        return;
    }
    platform::BreakIntoDebugger();
}

// Yes, No, or 0 for the Debugger button.
int AskTheUser(QString const& message) {
    QMessageBox box(QApplication::activeWindow());
    box.setText(message);
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setIcon(QMessageBox::Warning);
    box.setInformativeText(QObject::tr("Continue viewing failed assertions?"));
    box.addButton(QObject::tr("Debugger"), QMessageBox::ActionRole);
    box.exec();
    return box.standardButton(box.clickedButton());
}

}  // namespace

void Zk_AssertFailed(char const* file, unsigned int line, char const* function, int* result) {
    QString const fileName = QString::fromLatin1(file);
    QString const functionName = QString::fromLatin1(function);
    QString const message = QStringLiteral("Assertion failed on line %1 in file %2 (function %3).")
                                .arg(line)
                                .arg(fileName, functionName);
    QCoreApplication* const application = QCoreApplication::instance();
    // A blocking queued call from the receiver's own thread would deadlock, so the two cases must
    // stay apart.
    bool const onApplicationThread =
        !application || QThread::currentThread() == application->thread();
    if (onApplicationThread) Zk_WriteToConsole(message);
    // Without widgets there is no one to ask.
    if (!assertions_enabled || !qobject_cast<QApplication*>(application)) return;

    if (!onApplicationThread) {
        QMutexLocker lock(&AssertionMutex);
        // Asked again because the user may have answered No while this thread waited for the lock.
        if (!assertions_enabled) return;
        int answer = 0;
        bool const asked = QMetaObject::invokeMethod(
            application, "ZkAssertFailed", Qt::BlockingQueuedConnection, Q_ARG(QString, fileName),
            Q_ARG(uint, line), Q_ARG(QString, functionName), Q_ARG(void*, &answer));
        // The break into the debugger is made from the failing thread. A slot that could not be
        // invoked counts as no answer.
        if (asked) ActOnAnswer(answer);
        return;
    }
    int const answer = AskTheUser(message);
    if (result) {
        *result = answer;
    } else {
        ActOnAnswer(answer);
    }
}
