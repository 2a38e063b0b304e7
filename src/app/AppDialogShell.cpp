/*
 * Answers the filter dialog's questions by passing them on to the running application object, and
 * opens the preferences and about dialogs for it. The shell keeps no data of its own, so a changed
 * name, address or folder is changed in the application class.
 */
#include "app/AppDialogShell.h"

#include <QDir>

#include "app/AboutBox.h"
#include "app/BaseGraphicsApplication.h"
#include "app/PreferencesDialog.h"
#include "app/SundrelWidget.h"

namespace {

// Precondition of the forwarding methods below: the running application object is a
// BaseGraphicsApplication, since Instance() answers null for any other.
BaseGraphicsApplication const& App() {
    return *BaseGraphicsApplication::Instance();
}

// The settings an import adds reach the caller's callback.
void FollowAddedSettings(PreferencesDialog& dialog, std::function<void()> const& added) {
    // The callback is captured by value and may be empty. The dialog is sender and context, so the
    // connection ends with it.
    QObject::connect(&dialog, &PreferencesDialog::newUserSettingsAdded, &dialog, [added] {
        if (added) added();
    });
}

}  // namespace

QString AppDialogShell::FullProductName() const {
    return App().GetFullProductName();
}

QString AppDialogShell::CompanyUrl() const {
    return App().GetCompanyUrl();
}

QString AppDialogShell::ProductUrl() const {
    return App().ProductUrl();
}

QString AppDialogShell::VideoTutorialUrl() const {
    return App().GetVideoTutorialLink();
}

QString AppDialogShell::OnlineForumUrl() const {
    // The company address ends without a slash, so the path brings its own.
    return App().GetCompanyUrl() + QStringLiteral("/forum");
}

QString AppDialogShell::FactoryDefaultCategory() const {
    return App().GetFactoryDefaultCategory();
}

QString AppDialogShell::FacebookUrl() const {
    return App().FacebookUrl();
}

QString AppDialogShell::FlickrUrl() const {
    return App().FlickrUrl();
}

QString AppDialogShell::TwitterUrl() const {
    return App().TwitterUrl();
}

// The manual lies in the shared data folder with the rest of the product's data.
QString AppDialogShell::ManualPath() const {
    return QDir(App().ProductSharedDataFolder()).filePath(App().GetPDFManualFileName());
}

Qt::WindowFlags AppDialogShell::DialogFlags() const {
    return App().GetDefaultDialogFlags();
}

void AppDialogShell::ShowPreferences(QWidget* parent,
                                     std::function<void()> const& userSettingsAdded) {
    PreferencesDialog dialog(parent);
    FollowAddedSettings(dialog, userSettingsAdded);
    // exec() blocks until the dialog closes, which lets the dialog live on the stack.
    dialog.exec();
}

void AppDialogShell::ImportUserSettings(std::function<void()> const& userSettingsAdded) {
    PreferencesDialog dialog(nullptr);
    FollowAddedSettings(dialog, userSettingsAdded);
    // Updates without exec(), so the dialog is not run modally. The callback must be connected
    // before this call, as the dialog is gone on return.
    dialog.doUpdate();
}

void AppDialogShell::ShowAbout(QWidget* parent) {
    AboutBox box(parent);
    box.exec();
}

IMessageBar* AppDialogShell::MakeMessageBar() {
    // The shell does not keep the pointer; the bar is left to the caller.
    return new SundrelWidget();
}
