#include "sharing/UploadPrompts.h"

#include <QDialog>

namespace {

UploadPrompts* installed = nullptr;

}  // namespace

QMessageBox::StandardButton UploadPrompts::Ask(QWidget* parent, QMessageBox::Icon icon,
                                               QString const& title, QString const& text,
                                               QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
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
