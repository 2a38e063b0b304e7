/*
 * Answers the prompts with modal boxes and dialogs, and hands out the object given to
 * SetOutputPrompts or, while none is installed, a built-in one.
 */
#include "sharing/OutputPrompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "framework/PlainMessageBox.h"
namespace {

// Not owned: whoever installs an object must replace it or restore null before destroying it, or
// CurrentOutputPrompts would return a dangling reference.
OutputPrompts* installed = nullptr;

}  // namespace

bool OutputPrompts::AskWarningYesNo(QWidget* parent, QString const& title, QString const& text) {
    return AskPlain(parent, QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::No) == QMessageBox::Yes;
}

QString OutputPrompts::ChooseFolder(QWidget* parent, QString const& title, QString const& start) {
    return QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
}

int OutputPrompts::RunDialog(QDialog& dialog) {
    return dialog.exec();
}

OutputPrompts& CurrentOutputPrompts() {
    static OutputPrompts live;
    return installed ? *installed : live;
}

void SetOutputPrompts(OutputPrompts* prompts) {
    installed = prompts;
}
