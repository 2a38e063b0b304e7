#pragma once

#include <memory>

#include "StepProtocol.h"

namespace installer {

class InstallHost;
class StringTables;

// The texts of the install step and the host chosen at start.
class InstallFilesModel : public StepModel {
public:
    explicit InstallFilesModel(StringTables const& strings);

    QString mainLabelText() const override { return mainText; }
    QString stepIndicatorLabelText() const override { return indicatorText; }
    QString informativeText() const override { return informative; }
    void setInformativeText(QString const& text) { informative = text; }

    std::shared_ptr<InstallHost> chosenHost() const { return host; }
    // Keeps the host; a host known by its plug-in folder shows that folder.
    void setChosenHost(std::shared_ptr<InstallHost> chosen);

private:
    QString mainText;
    QString indicatorText;
    QString informative;
    std::shared_ptr<InstallHost> host;
};

}  // namespace installer
