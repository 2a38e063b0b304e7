/*
 * Builds the message boxes in free functions and shows them through DialogPrompts, which waits for
 * the user's answer and also starts the installed program.
 */
#include "InstallerPrompts.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "StringTables.h"

namespace installer {

std::unique_ptr<QMessageBox> MakeAgreementBox(StringTables const& strings) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Information);
    box->setWindowTitle(strings.Format(
        QStringLiteral("main_wnd_title_fmt"),
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable)));
    box->setText(strings.Text(QStringLiteral("agree_message")));
    box->setInformativeText(strings.Text(QStringLiteral("agree_information")));
    QPushButton* const agree =
        box->addButton(strings.Text(QStringLiteral("agree_button")), QMessageBox::AcceptRole);
    box->addButton(strings.Text(QStringLiteral("disagree_button")), QMessageBox::RejectRole);
    // Pressing Enter therefore agrees.
    box->setDefaultButton(agree);
    return box;
}

std::unique_ptr<QMessageBox> MakeInstallErrorBox(QString const& title, QString const& message,
                                                 QString const& button) {
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(message);
    box->addButton(button, QMessageBox::AcceptRole);
    return box;
}

bool DialogPrompts::AskAgreement(StringTables const& strings) {
    std::unique_ptr<QMessageBox> const box = MakeAgreementBox(strings);
    box->exec();
    // The role decides, not the button's text. Closing the box with Escape counts as the one
    // reject button, so it answers false. The box owns its buttons and must outlive this line.
    return box->buttonRole(box->clickedButton()) == QMessageBox::AcceptRole;
}

void DialogPrompts::ShowInstallError(QString const& title, QString const& message,
                                     QString const& button) {
    // The temporary box lives to the end of the statement, and exec() returns only after the panel
    // is closed, so the install run waits here.
    MakeInstallErrorBox(title, message, button)->exec();
}

void DialogPrompts::Launch(QString const& program) {
    // Only the absolute path of the installed program is started, so no
    // search path decides what runs.
    if (!QFileInfo(program).isAbsolute()) return;
    // The empty list passes no arguments and keeps a path with spaces whole. A failed start is
    // only logged, since the caller gets no result.
    if (!QProcess::startDetached(program, {})) {
        qWarning("Could not start %s", qPrintable(program));
    }
}

}  // namespace installer
