#pragma once

#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

#include "settings/EditSettingsDlg.h"
#include "settings/SettingsPrompts.h"

namespace settings_test {

// Answers the settings store's questions as a test tells it and records every
// question and message; installed for its lifetime. An unexpected question
// is answered No and an unexpected dialog cancelled.
class ScriptedPrompts : public SettingsPrompts {
public:
    ScriptedPrompts() { SetPrompts(this); }
    ~ScriptedPrompts() override { SetPrompts(nullptr); }

    bool AskYesNo(QWidget*, QString const& text) override {
        asked << text;
        if (answers.empty()) return false;
        bool const answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(QWidget*, Icon icon, QString const& text) override {
        static char const* const kinds[] = {"critical: ", "warning: ", "information: "};
        told << kinds[static_cast<int>(icon)] + text;
    }
    int RunDialog(QDialog& dialog) override {
        auto* const properties = qobject_cast<EditSettingsDlg*>(&dialog);
        if (!properties || !fillProperties) return QDialog::Rejected;
        fillProperties(*properties);
        return dialog.result();
    }
    QString ChooseFolder(QWidget*, QString const& start) override {
        folderStarts << start;
        return folder;
    }

    std::deque<bool> answers;
    // Fills the properties dialog and presses OK or Cancel (accept() or reject()).
    std::function<void(EditSettingsDlg&)> fillProperties;
    QString folder;
    QStringList asked;
    QStringList told;
    QStringList folderStarts;
};

}  // namespace settings_test
