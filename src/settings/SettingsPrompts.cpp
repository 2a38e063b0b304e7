#include "settings/SettingsPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

SettingsPrompts* installed = nullptr;

QMessageBox::Icon BoxIcon(SettingsPrompts::Icon icon) {
    switch (icon) {
        case SettingsPrompts::Icon::kCritical:
            return QMessageBox::Critical;
        case SettingsPrompts::Icon::kWarning:
            return QMessageBox::Warning;
        case SettingsPrompts::Icon::kInformation:
            return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

bool SettingsPrompts::AskYesNo(QWidget* parent, QString const& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() != QMessageBox::No;
}

void SettingsPrompts::Tell(QWidget* parent, Icon icon, QString const& text) {
    QMessageBox box(BoxIcon(icon), QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    parent);
    box.exec();
}

int SettingsPrompts::RunDialog(QDialog& dialog) {
    return dialog.exec();
}

QString SettingsPrompts::ChooseFolder(QWidget* parent, QString const& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

SettingsPrompts& Prompts() {
    static SettingsPrompts live;
    return installed ? *installed : live;
}

void SetPrompts(SettingsPrompts* prompts) {
    installed = prompts;
}
