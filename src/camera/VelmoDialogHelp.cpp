// The main working window's help menu and web pages, its three outputs and
// leaving it.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenu>

#include "camera/CameraWindow.h"
#include "camera/VelmoDialog.h"
#include "camera/VelmoOutputs.h"
#include "camera/myPushButton.h"
#include "dialog/DialogShell.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/IHostAdapter.h"
#include "framework/ProductIdentity.h"

namespace {

QString ProductName() {
    IProductIdentity const* identity = RegisteredProductIdentity();
    return identity ? identity->GetProductName() : QString();
}

}  // namespace

void VelmoDialog::BuildHelpMenu() {
    helpMenu = std::make_unique<QMenu>(tr("Help"));
    // The website replaces the common dialog's manual as the help action.
    delete helpAction;
    helpAction =
        helpMenu->addAction(tr("%1 Website...").arg(ProductName()), this, &VelmoDialog::OnHelp);
    helpAction->setShortcut(QKeySequence::HelpContents);
    // The menu is closed most of the time: the window carries the key.
    addAction(helpAction);
    helpMenu->addAction(tr("Facebook..."), this, &VelmoDialog::OnHelpMenuOpenFacebookPage);
    helpMenu->addAction(tr("Flickr..."), this, &VelmoDialog::OnHelpMenuOpenFlickrPage);
    helpMenu->addAction(tr("Twitter..."), this, &VelmoDialog::OnHelpMenuOpenTwitterPage);
    helpMenu->addSeparator();
    helpMenu->addAction(tr("About %1...").arg(ProductName()), this, &VelmoDialog::OnHelpMenuAbout);
    camera->GetButton(CameraWindow::Help)->setMenu(helpMenu.get());
}

QString VelmoDialog::UnableToOpenText(QString const& what) const {
    return tr("Unable to open '%1'.").arg(what);
}

void VelmoDialog::OnHelp() {
    Guarded([this] { OpenPage(Shell().ProductUrl()); });
}

void VelmoDialog::OnHelpMenuOpenFacebookPage() {
    Guarded([this] { OpenPage(Shell().FacebookUrl()); });
}

void VelmoDialog::OnHelpMenuOpenFlickrPage() {
    Guarded([this] { OpenPage(Shell().FlickrUrl()); });
}

void VelmoDialog::OnHelpMenuOpenTwitterPage() {
    Guarded([this] { OpenPage(Shell().TwitterUrl()); });
}

void VelmoDialog::RunOutput(VelmoOutput output, QWidget* parent) {
    IHostAdapter* const host = Host();
    VelmoOutputCommand const& command = RegisteredVelmoOutput(output);
    if (!host || !command || host->NumberOfFiles() == 0) return;
    // The output renders with the window's parameters as they are stored.
    if (output == VelmoOutput::SaveToDisk) SaveSettings(true);
    if (command(parent, SelectedIds(), host->NumberOfFiles())) unsavedChanges = false;
}

void VelmoDialog::OnSaveClicked(bool) {
    Guarded([this] { RunOutput(VelmoOutput::SaveToDisk, QApplication::activeWindow()); });
}

void VelmoDialog::OnSaveToFlickrClicked(bool) {
    Guarded([this] { RunOutput(VelmoOutput::Flickr, QApplication::activeWindow()); });
}

void VelmoDialog::OnSaveToFacebookClicked(bool) {
    Guarded([this] { RunOutput(VelmoOutput::Facebook, this); });
}

bool VelmoDialog::Leave() {
    IHostAdapter* const host = Host();
    if (unsavedChanges && host && host->NumberOfFiles() > 0 &&
        !FilterDialogPrompts().ConfirmDiscard(
            this, tr("Some changes have not been saved and will be discarded."))) {
        return false;
    }
    SaveSettings(true);
    // Not the filter dialog's reject, which would save the state as cancelled.
    // Closing from here sends the window no second close event.
    QDialog::reject();
    return true;
}

void VelmoDialog::OnDone() {
    Guarded([this] { Leave(); });
}

void VelmoDialog::closeEvent(QCloseEvent* event) {
    IHostAdapter* const host = Host();
    // Other hosts close the window as cancelled; a hidden one has nothing to
    // ask about.
    if (!isVisible() || !host || !host->isStandAlone()) {
        ColorFilmDialog::closeEvent(event);
        return;
    }
    // The window system's close is the Exit button's.
    bool left = false;
    Guarded([this, &left] { left = Leave(); });
    event->setAccepted(left);
}
