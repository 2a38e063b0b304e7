/*
 * Holds the one registered application shell and the one set of prompts that the filter dialogs
 * use, with working defaults for both. Each accessor tests its pointer at every call and returns
 * the registered object, or else a static default built on first use. A registration therefore
 * takes effect from the next call on, but a reference fetched earlier still names the old object.
 */
#include "dialog/DialogShell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"

namespace {

// Both pointers are borrowed and never deleted here: a registered object must stay alive until
// another, or null, takes its place.
DialogShell* installedShell = nullptr;
DialogPrompts* installedPrompts = nullptr;

// The product's name for window titles; the application's while no identity
// is registered.
QString ProductTitle() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    return identity ? identity->GetProductName() : QApplication::applicationDisplayName();
}

}  // namespace

QString DialogShell::FullProductName() const {
    return ProductTitle();
}

// The callback is dropped uncalled, here and in the import below, so callers cannot count on it
// running.
void DialogShell::ShowPreferences(QWidget*, std::function<void()> const&) {}

void DialogShell::ImportUserSettings(std::function<void()> const&) {}

void DialogShell::ShowAbout(QWidget* parent) {
    QMessageBox::about(parent,
                       QApplication::translate("FilterDialog", "About %1").arg(ProductTitle()),
                       ProductTitle());
}

DialogShell& Shell() {
    static DialogShell defaults;
    return installedShell ? *installedShell : defaults;
}

void SetDialogShell(DialogShell* shell) {
    installedShell = shell;
}

bool DialogPrompts::OpenUrl(QUrl const& address) {
    return QDesktopServices::openUrl(address);
}

void DialogPrompts::Warn(QWidget* parent, QString const& text) {
    AskPlain(parent, QMessageBox::Warning, ProductTitle(), text);
}

bool DialogPrompts::ConfirmDiscard(QWidget* parent, QString const& text) {
    // Only a Discard answer yields true; whatever else comes back keeps the user's work.
    return AskPlain(parent, QMessageBox::Warning, ProductTitle(), text,
                    QMessageBox::Cancel | QMessageBox::Discard,
                    QMessageBox::Cancel) == QMessageBox::Discard;
}

QStringList DialogPrompts::ChooseFiles(QWidget* parent, QString const& title, QString const& folder,
                                       QString const& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

void DialogPrompts::Beep() {
    QApplication::beep();
}

DialogPrompts& FilterDialogPrompts() {
    static DialogPrompts live;
    return installedPrompts ? *installedPrompts : live;
}

void SetFilterDialogPrompts(DialogPrompts* prompts) {
    installedPrompts = prompts;
}
