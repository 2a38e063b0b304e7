/*
 * Passes the web addresses the program opens through Qt to an external opener program and tells
 * the user when that fails. The constructor registers Open as Qt's handler for each scheme in
 * kSchemes and the destructor takes it back. Open looks for an opener, starts it as a child
 * process without waiting, and leaves the outcome to two process signals. A missing opener, a
 * failed start and a bad exit all lead to Report, which shows its box later from the event loop.
 */
#include "app/BrowserLauncher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"

namespace {

QStringList const kSchemes{QStringLiteral("http"), QStringLiteral("https")};

// The desktop's opener, else the browser the user names.
QString Opener() {
    QString const opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) return opener;
    // BROWSER may name several programs separated by colons; only the first is looked for, so
    // "one:two" searches for "one".
    QString const browser = qEnvironmentVariable("BROWSER").section(u':', 0, 0);
    return browser.isEmpty() ? QString() : QStandardPaths::findExecutable(browser);
}

}  // namespace

BrowserLauncher::BrowserLauncher(QObject* parent) : QObject(parent) {
    // Qt finds the slot by this text at run time, so renaming Open or taking it out of the slots
    // breaks the handler without a compile error.
    for (QString const& scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
}

BrowserLauncher::~BrowserLauncher() {
    for (QString const& scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
}

void BrowserLauncher::Open(QUrl const& address) {
    QString const opener = Opener();
    if (opener.isEmpty()) {
        Report(address);
        return;
    }
    // No parent: a browser the opener runs in its place outlives every
    // window, and must not end with one.
    auto* const process = new QProcess;
    process->setProgram(opener);
    // The encoded form is plain ASCII, a space being %20 for instance, so Latin-1 loses nothing.
    process->setArguments({QString::fromLatin1(address.toEncoded())});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // The process can outlive the launcher. The guard then turns null, and the handlers skip the
    // report but still delete the process.
    QPointer<BrowserLauncher> const self(this);
    connect(process, &QProcess::finished, process,
            [self, process, address](int code, QProcess::ExitStatus status) {
                if ((code != 0 || status != QProcess::NormalExit) && self) self->Report(address);
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, process,
            [self, process, address](QProcess::ProcessError error) {
                // A crash also emits finished, which reports it and deletes the process. A failed
                // start never emits finished, so it alone is dealt with here.
                if (error != QProcess::FailedToStart) return;
                if (self) self->Report(address);
                process->deleteLater();
            });
    process->start();
}

void BrowserLauncher::Report(QUrl const& address) {
    // Bound to this, so the box is dropped if the launcher is gone by then. The address is
    // captured by value because the reference may have ended before the timer fires.
    QTimer::singleShot(0, this, [address] {
        IProductIdentity const* const identity = RegisteredProductIdentity();
        QWidget* const parent = QApplication::activeModalWidget()
                                    ? QApplication::activeModalWidget()
                                    : QApplication::activeWindow();
        // Without the query, which may carry a sign-in's frob or signature.
        AskPlain(parent, QMessageBox::Warning,
                 identity ? identity->GetProductName() : QApplication::applicationName(),
                 tr("Unable to open '%1'.\n\nNo web browser could show the page: install one, "
                    "or open the address in a browser yourself.")
                     .arg(address.toString(QUrl::RemoveQuery | QUrl::RemoveFragment |
                                           QUrl::RemoveUserInfo)));
    });
}
