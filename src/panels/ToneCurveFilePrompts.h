#pragma once

#include <QString>
#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

// What the tone curve editor asks of the user around its files: a name to
// save under, a file to load, and a failure to report. Tests answer in place
// of the user.
class ToneCurveFilePrompts {
public:
    virtual ~ToneCurveFilePrompts() = default;

    // Empty when the user cancels.
    virtual QString AskSaveFileName() = 0;
    virtual QString AskOpenFileName() = 0;
    virtual void ShowError(QWidget* parent, QString const& message) = 0;
};

// Asks through the file dialogs and a critical message box.
class DialogToneCurveFilePrompts : public ToneCurveFilePrompts {
public:
    QString AskSaveFileName() override;
    QString AskOpenFileName() override;
    void ShowError(QWidget* parent, QString const& message) override;
};

// The dialogs as they are shown, built but not run.
std::unique_ptr<QFileDialog> MakeToneCurveSaveDialog();
std::unique_ptr<QFileDialog> MakeToneCurveOpenDialog();
std::unique_ptr<QMessageBox> MakeToneCurveErrorBox(QWidget* parent, QString const& message);
