/*
 * Passes the upload dialogs' questions on to AskPlain and QDialog::exec, unless other prompts are
 * installed. The pointer is not owned and is read on each call, so installed prompts must be taken
 * out before they are destroyed.
 */
#include "sharing/UploadPrompts.h"

#include <QDialog>

#include "framework/PlainMessageBox.h"
namespace {

UploadPrompts* installed = nullptr;

}  // namespace

QMessageBox::StandardButton UploadPrompts::Ask(QWidget* parent, QMessageBox::Icon icon,
                                               QString const& title, QString const& text,
                                               QMessageBox::StandardButtons buttons) {
    return AskPlain(parent, icon, title, text, buttons);
}

int UploadPrompts::RunDialog(QDialog& dialog) {
    return dialog.exec();
}

UploadPrompts& CurrentUploadPrompts() {
    static UploadPrompts live;
    return installed ? *installed : live;
}

void SetUploadPrompts(UploadPrompts* prompts) {
    installed = prompts;
}
