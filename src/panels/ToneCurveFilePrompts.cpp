#include "panels/ToneCurveFilePrompts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "framework/PlainMessageBox.h"
#include "panels/MessageBoxTitle.h"

namespace {

QString Translated(char const* text) {
    return QCoreApplication::translate("ToneCurveControl", text);
}

std::unique_ptr<QFileDialog> MakeFileDialog(QString const& caption) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, caption);
    dialog->setNameFilter(Translated("Curve ") + QStringLiteral("(*.f1c)"));
    return dialog;
}

QString RunForFileName(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::unique_ptr<QFileDialog> MakeToneCurveSaveDialog() {
    auto dialog = MakeFileDialog(Translated("Save As"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(Translated("curve.f1c"));
    return dialog;
}

std::unique_ptr<QFileDialog> MakeToneCurveOpenDialog() {
    auto dialog = MakeFileDialog(Translated("Open"));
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
