/*
 * Shows the questions, messages and dialogs of the settings through Qt and lets a caller swap in
 * another object for them. Callers go through Prompts(), which picks the object anew at each call,
 * so an object passed to SetPrompts takes effect from the next call on.
 */
#include "settings/SettingsPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"

namespace {

// Not owned: an installed object must be taken out with SetPrompts before it is destroyed, or
// Prompts() returns a dangling reference.
SettingsPrompts* installed = nullptr;

// Every box is titled with the product's name.
QString BoxTitle() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity ? identity->GetProductName() : QApplication::applicationDisplayName();
}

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
    // Compares with No, so any other result counts as consent.
    return AskPlain(parent, QMessageBox::NoIcon, BoxTitle(), text,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::No;
}

void SettingsPrompts::Tell(QWidget* parent, Icon icon, QString const& text) {
    AskPlain(parent, BoxIcon(icon), BoxTitle(), text);
}

int SettingsPrompts::RunDialog(QDialog& dialog) {
    return dialog.exec();
}

QString SettingsPrompts::ChooseFolder(QWidget* parent, QString const& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

SettingsPrompts& Prompts() {
    // Built at first use and kept until the program ends, so the returned reference stays valid.
    static SettingsPrompts live;
    return installed ? *installed : live;
}

void SetPrompts(SettingsPrompts* prompts) {
    installed = prompts;
}
