/*
 * Starts a tool directly or through a launcher and turns its end into one of three outcomes. Run
 * blocks its caller throughout, with no time limit. The order of its checks matters: a failed
 * start, a crash, exit code 0, then the launcher's special codes, with whatever remains reported
 * as a plain failure.
 */
#include "ToolRunner.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace installer {

namespace {

QString const kPkexec = QStringLiteral("/usr/bin/pkexec");

QString Tr(char const* text) {
    return QCoreApplication::translate("ToolRunner", text);
}

ToolRun Failure(QString error) {
    ToolRun run;
    run.status = ToolRun::Status::Failed;
    run.error = std::move(error);
    return run;
}

}  // namespace

ProcessToolRunner::ProcessToolRunner(QString launcher) : launcher(std::move(launcher)) {}

ProcessToolRunner ProcessToolRunner::ForCurrentUser() {
    return ProcessToolRunner(geteuid() == 0 ? QString() : kPkexec);
}

bool ProcessToolRunner::IsAvailable() const {
    return launcher.isEmpty() || QFileInfo(launcher).isExecutable();
}

ToolRun ProcessToolRunner::Run(QString const& tool, QStringList const& arguments) {
    QProcess process;
    if (launcher.isEmpty()) {
        process.start(tool, arguments);
    } else {
        // The launcher takes the tool as its first argument, followed by the tool's own.
        process.start(launcher, QStringList{tool} + arguments);
    }
    QString const program = launcher.isEmpty() ? tool : launcher;
    if (!process.waitForStarted(-1)) {
        return Failure(Tr("%1 could not be started: %2").arg(program, process.errorString()));
    }
    // Gives the tool end of input, so one that reads standard input does not wait for ever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    ToolRun run;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    QString const errorText = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // Checked before the exit code, which means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit) {
        return Failure(Tr("%1 stopped unexpectedly").arg(tool));
    }
    int const code = process.exitCode();
    if (code == 0) {
        run.status = ToolRun::Status::Succeeded;
        return run;
    }
    // The code is special only with a launcher: a tool run directly that ends with 126 falls
    // through to the last line as an ordinary failure.
    if (!launcher.isEmpty() && code == kPkexecDismissed) {
        run.status = ToolRun::Status::Denied;
        run.error = Tr("Administrator rights were not given.");
        return run;
    }
    // pkexec ends with the same code when the tool is missing and when the
    // password was refused; only its own refusal message tells them apart.
    if (!launcher.isEmpty() && code == kPkexecCouldNotRun &&
        errorText.contains(QLatin1String(kPkexecRefusal))) {
        run.status = ToolRun::Status::Denied;
        run.error = Tr("Administrator rights were not given.");
        return run;
    }
    if (!launcher.isEmpty() && code == kPkexecCouldNotRun) {
        return Failure(Tr("%1 could not run %2 (not found or not authorised). %3")
                           .arg(launcher, tool, errorText)
                           .trimmed());
    }
    // Trimming drops the space left at the end when the tool wrote no error text.
    return Failure(Tr("%1 ended with code %2. %3").arg(tool).arg(code).arg(errorText).trimmed());
}

}  // namespace installer
