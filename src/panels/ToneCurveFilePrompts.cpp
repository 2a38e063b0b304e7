/*
 * Builds the save, open and error windows and runs them. Each question builds a new dialog, waits
 * for the user's answer and destroys the dialog on return, so no choice is kept here between
 * calls. A cancel travels back as an empty string, which the caller must test before using the
 * name.
 */
#include "panels/ToneCurveFilePrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "framework/PlainMessageBox.h"
#include "panels/MessageBoxTitle.h"

namespace {

// The file's texts, translated in the context "ToneCurveControl": Qt's lupdate
// finds them where they are given to this tr().
struct CurveFileWords {
    Q_DECLARE_TR_FUNCTIONS(ToneCurveControl)
};

// The dialog has no parent widget, so the returned pointer is its sole owner.
std::unique_ptr<QFileDialog> MakeFileDialog(QString const& caption) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, caption);
    dialog->setNameFilter(CurveFileWords::tr("Curve ") + QStringLiteral("(*.f1c)"));
    return dialog;
}

// Accepting with nothing selected counts as a cancel. If several names were selected, the first is
// used.
QString RunForFileName(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::unique_ptr<QFileDialog> MakeToneCurveSaveDialog() {
    auto dialog = MakeFileDialog(CurveFileWords::tr("Save As"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which saving needs; the open dialog takes
    // ExistingFile instead.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(CurveFileWords::tr("curve.f1c"));
    return dialog;
}

std::unique_ptr<QFileDialog> MakeToneCurveOpenDialog() {
    auto dialog = MakeFileDialog(CurveFileWords::tr("Open"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::unique_ptr<QMessageBox> MakeToneCurveErrorBox(QWidget* parent, QString const& message) {
    return MakePlainMessageBox(parent, QMessageBox::Critical, MessageBoxTitle(), message,
                               QMessageBox::Ok);
}

QString DialogToneCurveFilePrompts::AskSaveFileName() {
    return RunForFileName(*MakeToneCurveSaveDialog());
}

QString DialogToneCurveFilePrompts::AskOpenFileName() {
    return RunForFileName(*MakeToneCurveOpenDialog());
}

void DialogToneCurveFilePrompts::ShowError(QWidget* parent, QString const& message) {
    std::unique_ptr<QMessageBox> box = MakeToneCurveErrorBox(parent, message);
    ExecPlain(box);
}
