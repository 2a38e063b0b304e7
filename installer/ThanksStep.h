#pragma once

#include "StepProtocol.h"

namespace installer {

class InstallerPrompts;
class StringTables;

// The closing texts: thanks after a successful run, else the failure text.
class ThanksModel : public StepModel {
public:
    explicit ThanksModel(StringTables const& strings);

    QString mainLabelText() const override { return mainText; }
    QString stepIndicatorLabelText() const override { return indicatorText; }
    QString informativeText() const override { return shown; }
    void useThanksText() { shown = thanksMessage; }
    void useFailText() { shown = failMessage; }

private:
    QString thanksMessage;
    QString failMessage;
    QString shown;
    QString mainText;
    QString indicatorText;
};

// The last step: shows the outcome and, when the user ticked the launch box,
// starts the installed program as the installer ends.
class ThanksController : public StepController {
public:
    // The tag of the launch box in the thanks view.
    static constexpr int kLaunchBoxTag = 123;

    // program: the absolute path of the installed program.
    ThanksController(InstallerPrompts& prompts, QString program);

    bool canProceed(int) override { return true; }
    void didProceed(int direction) override;
    void didEnter(StepModel* model, QWidget* view, SetupController* main, int direction) override;
    bool enableForward() const override { return true; }
    bool enableBackward() const override { return true; }
    bool buttonPressed(QObject* sender) override;

    bool launch() const { return launchWanted; }

private:
    InstallerPrompts& prompts;
    QString program;
    ThanksModel* model = nullptr;
    QWidget* view = nullptr;
    SetupController* mainController = nullptr;
    bool launchWanted = false;
};

}  // namespace installer
