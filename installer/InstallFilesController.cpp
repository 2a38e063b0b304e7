/*
 * Installs the payload in one synchronous run, started by entering the step going forward:
 * plug-ins first, then help, manual, settings, settings router and stand-alone programs. Each
 * group makes its target folder, then takes its items one by one: a rule decides whether an
 * existing entry may be replaced, the old entry is removed and the new one copied. A change is
 * tried with plain rights if the settings say so, and otherwise goes through RunPrivileged(). A
 * refusal sets authDenied, after which no further item is installed; other errors are shown and
 * remembered, and the run goes on.
 */
#include "InstallFilesController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <vector>

#include "FileOperations.h"
#include "FileTree.h"
#include "HostModels.h"
#include "InstallFilesModel.h"
#include "InstallRules.h"
#include "InstallerPrompts.h"
#include "PlugInFilesModel.h"
#include "SetupController.h"
#include "StringTables.h"

namespace installer {

namespace {

// exists() follows links and answers false for a link whose target is gone; the second test makes
// such a link count as an entry that must be removed first.
bool Exists(QString const& path) {
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

QString LastComponent(QString const& path) {
    return QFileInfo(path).fileName();
}

}  // namespace

// The initialiser of targets reads this->settings because the parameter of the same name has been
// moved from by then. This relies on settings being declared before targets.
InstallFilesController::InstallFilesController(InstallerSettings settings,
                                               StringTables const& strings,
                                               PrivilegedToolRunner& runner, FileOperations& files,
                                               InstallerPrompts& prompts)
    : settings(std::move(settings)),
      strings(strings),
      runner(runner),
      files(files),
      prompts(prompts),
      targets({this->settings.dataRoot, this->settings.applicationsFolder}) {}

void InstallFilesController::didEnter(StepModel* enteredModel, QWidget* enteredView,
                                      SetupController* main, int direction) {
    model = dynamic_cast<InstallFilesModel*>(enteredModel);
    view = enteredView;
    mainController = main;
    // Coming back to the step only takes over the pointers and installs nothing.
    if (direction <= 0) return;
    if (main) main->BeginChanges();
    installFiles();
    if (main) {
        // Must follow installFiles(), which has cleared copyInProgress by now; while that flag is
        // set, canProceed() answers false.
        main->nextView();
        main->EndChanges();
    }
}

void InstallFilesController::didProceed(int direction) {
    model = nullptr;
    view = nullptr;
    // Going back forgets the finished run, so successfulInstall() is false until another one
    // succeeds.
    if (direction < 0) installComplete = false;
}

void InstallFilesController::setInProgress(bool value) {
    if (mainController) mainController->BeginChanges();
    // setUIText() processes events in the middle of a run; while this flag is set, the step allows
    // neither forward nor backward.
    copyInProgress = value;
    if (mainController) mainController->EndChanges();
}

void InstallFilesController::setUIText(QString const& text) {
    if (mainController) mainController->BeginChanges();
    if (model) model->setInformativeText(text);
    if (mainController) mainController->EndChanges();
    // The run is synchronous: let the window show the text now.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 0);
}

void InstallFilesController::installFiles() {
    // Cleared for each run: a leftover authDenied would stop every group and keep the next refusal
    // from being shown.
    authDenied = false;
    installComplete = false;
    fileOpErrorOccurred = false;
    // Checked even if plain rights would do for all changes. Without the tool nothing is installed
    // and installComplete stays false.
    if (!runner.IsAvailable()) {
        qWarning("Administrator rights cannot be asked for: no tool to ask with");
        setUIText(strings.Text(QStringLiteral("auth_error")));
        return;
    }
    setInProgress(true);
    PlugInFilesModel const payload(settings, strings);
    installPlugin(payload);
    // A refusal during the plug-ins skips all other groups. One in a later group does not skip the
    // calls after it, but installSourceFiles() then returns before its first item.
    if (!authDenied) {
        installHelp(payload);
        installPdfManual(payload);
        installSettings(payload);
        installSettingsRouter(payload);
        installStandAloneApps(payload);
        // Covers refusals too, since the first one passes through ReportItemError(), which sets
        // fileOpErrorOccurred.
        installComplete = !fileOpErrorOccurred;
    }
    setUIText(strings.Text(QStringLiteral("done")));
    setInProgress(false);
}

// An empty result means there is no host folder; plug-ins and help are then left out without an
// error.
QString InstallFilesController::HostPlugInFolder(PlugInFilesModel const& payload) const {
    std::shared_ptr<InstallHost> const host = model ? model->chosenHost() : nullptr;
    if (!host || host->plugInPath().isEmpty()) return QString();
    return payload.installationPathFromHostPlugInPath(host->plugInPath());
}

void InstallFilesController::installPlugin(PlugInFilesModel const& payload) {
    std::shared_ptr<InstallHost> const host = model ? model->chosenHost() : nullptr;
    if (host && !host->shouldInstallPlugIns()) return;
    QString const target = HostPlugInFolder(payload);
    if (target.isEmpty()) return;
    installSourceFiles(payload.getFullPathsOfPlugInsInBundle(), target, Rule::BundleVersion);
}

void InstallFilesController::installHelp(PlugInFilesModel const& payload) {
    QString const help = payload.getHelpDirInBundle();
    QString const target = HostPlugInFolder(payload);
    // The help folder counts as present only if it holds "errors.html". It is installed as a
    // single item, so the date compared is that of the folder itself.
    if (target.isEmpty() || !QFileInfo(QDir(help).filePath(QStringLiteral("errors.html"))).isFile())
        return;
    installSourceFiles({help}, target, Rule::ModificationTime);
}

void InstallFilesController::installPdfManual(PlugInFilesModel const& payload) {
    installSourceFiles(payload.getFullPathsOfManualInBundle(), payload.pdfManualInstallPath(),
                       Rule::ModificationTime);
}

void InstallFilesController::installSettings(PlugInFilesModel const& payload) {
    installSourceFiles(payload.getFullPathsOfSettingsFilterDirsInBundle(),
                       payload.settingsInstallPath(), Rule::ModificationTime);
}

void InstallFilesController::installSettingsRouter(PlugInFilesModel const& payload) {
    installSourceFiles(payload.getFullPathOfSettingsRouterInBundle(),
                       payload.settingsRouterInstallPath(), Rule::BundleVersion);
}

void InstallFilesController::installStandAloneApps(PlugInFilesModel const& payload) {
    installSourceFiles(payload.getFullPathsOfStandAloneAppsInBundle(),
                       payload.standAloneAppsInstallPath(), Rule::BundleVersion);
}

void InstallFilesController::installSourceFiles(QStringList const& items, QString const& target,
                                                Rule rule) {
    // Returns before the target folder is made, so an empty group leaves no empty folder behind.
    if (items.isEmpty()) return;
    setUIText(strings.Text(QStringLiteral("make_folder")) + LastComponent(target));
    ensureDirExists(target);
    // Only a refusal stops here. After another failure to make the folder the items are still
    // tried, and each reports its own error.
    if (authDenied) return;
    for (QString const& item : items) {
        InstallItem(item, target, rule);
        if (authDenied) return;
    }
}

void InstallFilesController::InstallItem(QString const& item, QString const& target, Rule rule) {
    QString const name = LastComponent(item);
    QString const status = strings.Text(QStringLiteral("installing_file")) + name;
    qInfo("%s", qPrintable(status));
    setUIText(status);
    QString const destination = QDir(target).filePath(name);

    // Comes before the destination is touched, so an installed item survives when its replacement
    // is a link.
    if (QFileInfo(item).isSymLink()) {
        ReportItemError(strings.Text(QStringLiteral("item_is_link")), destination);
        return;
    }
    if (Exists(destination)) {
        bool const ok = rule == Rule::BundleVersion
                            ? InstallRules::IsFileOkToInstallByBundleVersion(item, destination)
                            : InstallRules::IsFileOkToInstallByModificationTime(item, destination);
        // Keeping the installed item is a normal outcome and is not reported as an error.
        if (!ok) return;
        qInfo("removing existing file...");
        // With plainChangesFirst off, the plain removal is not even tried; with it on, the helper
        // is used only after that removal failed.
        if (!settings.plainChangesFirst || !files.Remove(destination)) {
            ToolRun const removal = RunPrivileged(QString::fromLatin1(kRemove), {destination});
            if (Refused(removal, destination)) return;
            // Ends this item when the old entry could not be removed, so nothing is copied onto
            // it.
            if (!removal.Succeeded()) {
                ReportItemError(removal.error, destination);
                return;
            }
        }
    }
    if ((!settings.plainChangesFirst || !files.Copy(item, destination)) && !Exists(destination)) {
        ToolRun const copy = RunPrivileged(QString::fromLatin1(kCopy), {item, destination});
        if (Refused(copy, destination)) return;
        if (!copy.Succeeded()) {
            ReportItemError(copy.error, destination);
            return;
        }
        if (!Exists(destination)) VerifyCopy(item, destination);
    }
}

void InstallFilesController::VerifyCopy(QString const& item, QString const& destination) {
    // At most 32 checks with 125 microseconds between them, so about 4 ms at the least, before the
    // missing copy is reported.
    for (int check = 0; check < 32; ++check) {
        if (Exists(destination)) {
            qInfo("Took a delay to verify file %s", qPrintable(LastComponent(item)));
            return;
        }
        QThread::usleep(125);
    }
    ReportItemError(QString(), destination);
}

void InstallFilesController::ensureDirExists(QString const& folder) {
    if (QFileInfo(folder).exists()) return;
    // Plain MakeFolder() makes one level only, so the parent comes first: for "/x/a/b" this makes
    // "/x/a" and then "/x/a/b".
    MakeOneFolder(QFileInfo(folder).path());
    if (authDenied) return;
    MakeOneFolder(folder);
}

void InstallFilesController::MakeOneFolder(QString const& folder) {
    if (QFileInfo(folder).exists() || (settings.plainChangesFirst && files.MakeFolder(folder))) {
        return;
    }
    ToolRun const made = RunPrivileged(QString::fromLatin1(kMakeFolder), {folder});
    if (Refused(made, folder)) return;
    if (!made.Succeeded()) ReportItemError(made.error, folder);
}

ToolRun InstallFilesController::RunPrivileged(QString const& operation, QStringList const& paths) {
    // The last path is the one that gets changed; for a copy it is the destination, behind the
    // source.
    QString const& target = paths.last();
    ToolRun refused;
    if (!targets.Allows(target)) {
        qWarning("Refused to change %s with administrator rights", qPrintable(target));
        // Failed rather than Denied: the caller reports this one path and the run goes on with the
        // next item.
        refused.status = ToolRun::Status::Failed;
        refused.error = strings.Text(QStringLiteral("target_refused"));
        return refused;
    }
    QString const root = targets.RootOf(target);
    std::vector<uid_t> const owners(settings.trustedOwners.begin(), settings.trustedOwners.end());
    // The helper walks to the root again, making what is missing; walking
    // here first spares the prompt where it would refuse. What this account
    // cannot enter or what is not there yet is left to the helper.
    QString const unsafe = QFile::decodeName(
        tree::WalkToRoot(QFile::encodeName(root).toStdString(), owners, false).unsafe.c_str());
    if (!unsafe.isEmpty()) {
        qWarning("Others can change %s: no administrator rights used below it", qPrintable(unsafe));
        // Nothing below such a folder can be changed safely: as final as a
        // refusal of the rights themselves.
        refused.status = ToolRun::Status::Denied;
        refused.error = strings.Format(QStringLiteral("unsafe_folder"), unsafe);
        return refused;
    }
    // The helper gets the operation, the root and then the paths; a copy gives "copy", root, item,
    // destination.
    return runner.Run(settings.privilegedHelper, QStringList{operation, root} + paths);
}

// A refusal stops the group; the panel tells the user once per run.
bool InstallFilesController::Refused(ToolRun const& run, QString const& path) {
    if (!run.Denied()) return false;
    // Read before it is set below, which limits the panel to the first refusal of a run.
    if (!authDenied) ReportItemError(run.error, path);
    authDenied = true;
    return true;
}

void InstallFilesController::ReportItemError(QString const& error, QString const& path) {
    fileOpErrorOccurred = true;
    qWarning("Could not install file: %s", qPrintable(path));
    // arg() with both texts fills them in one pass, so a "%2" inside the error text is not
    // replaced by the path.
    prompts.ShowInstallError(
        strings.Text(QStringLiteral("install_error_title")),
        strings.Text(QStringLiteral("install_error_format_string")).arg(error, path),
        strings.Text(QStringLiteral("install_error_proceed")));
}

}  // namespace installer
