#pragma once

#include "StepProtocol.h"

namespace installer {

class InstallerPrompts;
class StringTables;

// The texts of the licence step and the agreement text itself.
class LicenseModel : public StepModel {
public:
    // The agreement is read from the resource for the tables' language,
    // else from the English one; a text that is not valid UTF-8 is none.
    explicit LicenseModel(StringTables const& strings);

    QString licenseText() const { return license; }
    QString mainLabelText() const override { return mainText; }
    QString stepIndicatorLabelText() const override { return indicatorText; }
    QString informativeText() const override { return QStringLiteral(""); }

private:
    QString license;
    QString mainText;
    QString indicatorText;
};

// Lets the window move on from the licence only once the user has agreed.
class LicenseController : public StepController {
public:
    LicenseController(StringTables const& strings, InstallerPrompts& prompts);

    bool canProceed(int direction) override;
    void didProceed(int direction) override;
    void didEnter(StepModel* model, QWidget* view, SetupController* main, int direction) override;
    bool enableForward() const override { return true; }
    bool enableBackward() const override { return true; }

    bool agreed() const { return hasAgreed; }

private:
    StringTables const& strings;
    InstallerPrompts& prompts;
    StepModel* model = nullptr;
    QWidget* view = nullptr;
    SetupController* mainController = nullptr;
    bool hasAgreed = false;
};

}  // namespace installer
