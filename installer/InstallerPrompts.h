#pragma once

#include <QString>
#include <memory>

class QMessageBox;

namespace installer {

class StringTables;

// The installer's questions, error panels and the launch of the installed
// program; tests answer them without showing anything.
class InstallerPrompts {
public:
    virtual ~InstallerPrompts() = default;
    // Asks whether the user agrees to the licence; true for the first button.
    virtual bool AskAgreement(StringTables const& strings) = 0;
    virtual void ShowInstallError(QString const& title, QString const& message,
                                  QString const& button) = 0;
    // Starts the program at its absolute path, without waiting for it.
    virtual void Launch(QString const& program) = 0;
};

// The agreement question: informational, "agree" first, "disagree" second.
std::unique_ptr<QMessageBox> MakeAgreementBox(StringTables const& strings);
// A warning panel with one button.
std::unique_ptr<QMessageBox> MakeInstallErrorBox(QString const& title, QString const& message,
                                                 QString const& button);

// Shows modal message boxes and starts the program as a detached process.
class DialogPrompts : public InstallerPrompts {
public:
    bool AskAgreement(StringTables const& strings) override;
    void ShowInstallError(QString const& title, QString const& message,
                          QString const& button) override;
    void Launch(QString const& program) override;
};

}  // namespace installer
