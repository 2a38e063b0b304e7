#pragma once

#include <QStringList>

#include "InstallerSettings.h"
#include "PrivilegedTargets.h"
#include "StepProtocol.h"
#include "ToolRunner.h"

namespace installer {

class FileOperations;
class InstallFilesModel;
class InstallerPrompts;
class PlugInFilesModel;
class StringTables;

// The install step: entered going forward it installs at once, then moves
// the window on to the thanks step. Every item is copied with the user's
// rights first and with administrator rights where that fails; what is
// installed ends up owned by root and writable by root only.
class InstallFilesController : public StepController {
public:
    // The system tools run with administrator rights.
    static constexpr char kMkdir[] = "/bin/mkdir";
    static constexpr char kRm[] = "/bin/rm";
    static constexpr char kCp[] = "/bin/cp";
    static constexpr char kChown[] = "/bin/chown";
    static constexpr char kChmod[] = "/bin/chmod";

    InstallFilesController(InstallerSettings settings, StringTables const& strings,
                           PrivilegedToolRunner& runner, FileOperations& files,
                           InstallerPrompts& prompts);

    bool canProceed(int) override { return !copyInProgress; }
    void didProceed(int direction) override;
    void didEnter(StepModel* model, QWidget* view, SetupController* main, int direction) override;
    bool enableForward() const override { return !copyInProgress; }
    bool enableBackward() const override { return !copyInProgress; }

    bool successfulInstall() const { return installComplete && !authDenied; }
    bool inProgress() const { return copyInProgress; }
    bool authorizationDenied() const { return authDenied; }
    bool fileErrorOccurred() const { return fileOpErrorOccurred; }

    // One install run.
    void installFiles();

private:
    enum class Rule { BundleVersion, ModificationTime };

    void setInProgress(bool value);
    void setUIText(QString const& text);

    void installPlugin(PlugInFilesModel const& files);
    void installHelp(PlugInFilesModel const& files);
    void installPdfManual(PlugInFilesModel const& files);
    void installSettings(PlugInFilesModel const& files);
    void installSettingsRouter(PlugInFilesModel const& files);
    void installStandAloneApps(PlugInFilesModel const& files);
    QString HostPlugInFolder(PlugInFilesModel const& files) const;

    void installSourceFiles(QStringList const& items, QString const& target, Rule rule);
    void InstallItem(QString const& item, QString const& target, Rule rule);
    void ensureDirExists(QString const& folder);
    void MakeOneFolder(QString const& folder);
    void GiveToRoot(QString const& path, bool recursive);
    bool VerifyCopy(QString const& item, QString const& destination);

    // Runs a tool on target with administrator rights, unless target lies
    // outside the target roots or passes through a symbolic link.
    ToolRun RunPrivileged(QString const& tool, QStringList const& arguments, QString const& target);
    void ReportItemError(QString const& error, QString const& path);

    InstallerSettings settings;
    StringTables const& strings;
    PrivilegedToolRunner& runner;
    FileOperations& files;
    InstallerPrompts& prompts;
    PrivilegedTargets targets;

    bool copyInProgress = false;
    bool installComplete = false;
    bool authDenied = false;
    bool fileOpErrorOccurred = false;
    InstallFilesModel* model = nullptr;
    QWidget* view = nullptr;
    SetupController* mainController = nullptr;
};

}  // namespace installer
