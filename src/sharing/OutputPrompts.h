#pragma once

#include <QString>

class QDialog;
class QWidget;

// The questions, folder choices and modal dialogs of the output dialogs,
// reached through one object so that tests can answer them in place of the
// user. The live program shows Qt's own boxes and dialogs. GUI thread only.
class OutputPrompts {
public:
    virtual ~OutputPrompts() = default;

    // A warning with the buttons Yes and No, No the default; true for Yes.
    virtual bool AskWarningYesNo(QWidget* parent, QString const& title, QString const& text);
    // An existing folder the user chooses, starting in start; empty when the
    // user cancels.
    virtual QString ChooseFolder(QWidget* parent, QString const& title, QString const& start);
    // Runs the dialog modally and returns its result code.
    virtual int RunDialog(QDialog& dialog);
};

// The prompts in use: the installed ones, else the live program's.
OutputPrompts& CurrentOutputPrompts();
// Installs prompts (not owned); null restores the live program's.
void SetOutputPrompts(OutputPrompts* prompts);
