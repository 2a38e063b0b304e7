#pragma once

#include <QString>

class QDialog;
class QWidget;

// The questions, messages and modal dialogs of the settings store, reached
// through one object so that tests can answer them. The live program shows
// Qt's boxes, titled with the product name. GUI thread only.
class SettingsPrompts {
public:
    enum class Icon { kCritical, kWarning, kInformation };

    virtual ~SettingsPrompts() = default;

    // A question without icon, Yes and No with Yes the default; true for Yes.
    virtual bool AskYesNo(QWidget* parent, QString const& text);
    // A message with the single button OK.
    virtual void Tell(QWidget* parent, Icon icon, QString const& text);
    // Runs the dialog modally; its result code (QDialog::Accepted or Rejected).
    virtual int RunDialog(QDialog& dialog);
    // An existing folder the user chooses, starting in the given one; empty
    // when cancelled.
    virtual QString ChooseFolder(QWidget* parent, QString const& start);
};

// The prompts in use: the installed ones, else the live program's.
SettingsPrompts& Prompts();
// Installs prompts (not owned); null restores the live program's.
void SetPrompts(SettingsPrompts* prompts);
