#pragma once

#include <QMessageBox>
#include <QString>

class QDialog;
class QWidget;

// The message boxes of the upload dialogs, reached through one object so that
// tests can answer them in place of the user. The live program shows Qt's own
// boxes. GUI thread only.
class UploadPrompts {
public:
    virtual ~UploadPrompts() = default;

    // A modal box with the icon, title, text and buttons; the button pressed
    // (NoButton when the box was closed otherwise).
    virtual QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon,
                                            QString const& title, QString const& text,
                                            QMessageBox::StandardButtons buttons);
    // Runs the dialog modally; its result code.
    virtual int RunDialog(QDialog& dialog);
};

// The prompts in use: the installed ones, else the live program's.
UploadPrompts& CurrentUploadPrompts();
// Installs prompts (not owned); null restores the live program's.
void SetUploadPrompts(UploadPrompts* prompts);
