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
// rights first and through the helper with administrator rights where that
// fails; what the helper makes belongs to root. Nothing installed is
// writable by group or others or carries a special mode bit.
class InstallFilesController : public StepController {
public:
    // The operations of the helper run with administrator rights.
    static constexpr char kMakeFolder[] = "mkdir";
    static constexpr char kRemove[] = "remove";
    static constexpr char kCopy[] = "copy";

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
    void VerifyCopy(QString const& item, QString const& destination);

    // Runs a helper operation on paths (the last one its target) with
    // administrator rights, unless the target lies outside the target roots
    // or passes through a symbolic link (a failure), or others can change a
    // folder on the way to its root (a refusal).
    ToolRun RunPrivileged(QString const& operation, QStringList const& paths);
    // Whether the run was refused (the rights, or the folders on the way);
    // the first refusal of a run shows the error panel, each stops the group.
    bool Refused(ToolRun const& run, QString const& path);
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
