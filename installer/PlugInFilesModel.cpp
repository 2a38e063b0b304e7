/*
 * Works out the source and target paths of the install stages and touches the disk only to look.
 * Source paths are payloadFolder plus a fixed folder name, with Manual and Settings going through
 * LocalisedFolder first, and the list getters return that folder's direct entries. Target paths
 * are joined from the configured roots and the company and product names.
 */
#include "PlugInFilesModel.h"

#include <QDir>
#include <QFileInfo>

#include "StringTables.h"

namespace installer {

// Settings are copied and both names are looked up once, so later changes to the caller's settings
// do not reach this model.
PlugInFilesModel::PlugInFilesModel(InstallerSettings const& settings, StringTables const& strings)
    : settings(settings),
      company(strings.Text(QStringLiteral("company_name"), StringTables::kInstallerTable)),
      product(strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable)) {}

bool PlugInFilesModel::IsCurrentLocale(QString const& language) const {
    // Only the first entry counts: with "en" then "ja" preferred, Japanese is not current.
    return !settings.preferredLanguages.isEmpty() &&
           settings.preferredLanguages.first().compare(language, Qt::CaseInsensitive) == 0;
}

QString PlugInFilesModel::getSharedSupportPathInBundleWithSuffix(QString const& folder) const {
    return QDir(settings.payloadFolder).filePath(folder);
}

QStringList PlugInFilesModel::getFullPathsOfFilesInBundle(QString const& folder) {
    QDir const dir(folder);
    if (!dir.exists()) return {};
    QStringList paths;
    // Hidden and System bring in dot files and broken links, which a plain listing drops. Without
    // NoDotAndDotDot the list could name the folder itself and its parent as items.
    for (QString const& name : dir.entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        paths.append(dir.filePath(name));
    }
    return paths;
}

QString PlugInFilesModel::LocalisedFolder(QString const& folder) const {
    QString const japanese = getSharedSupportPathInBundleWithSuffix(folder + ".japanese");
    // A Japanese user without the variant folder gets the plain one, so a payload may localise
    // either folder alone.
    if (IsCurrentLocale(QStringLiteral("JA")) && QFileInfo(japanese).isDir()) return japanese;
    return getSharedSupportPathInBundleWithSuffix(folder);
}

QString PlugInFilesModel::getPlugInDirInBundle() const {
    return getSharedSupportPathInBundleWithSuffix(QStringLiteral("PlugIn"));
}
QString PlugInFilesModel::getHelpDirInBundle() const {
    return getSharedSupportPathInBundleWithSuffix(QStringLiteral("Help"));
}
QString PlugInFilesModel::getManualDirInBundle() const {
    return LocalisedFolder(QStringLiteral("Manual"));
}
QString PlugInFilesModel::getSettingsDirInBundle() const {
    return LocalisedFolder(QStringLiteral("Settings"));
}
QString PlugInFilesModel::getSettingsRouterDirInBundle() const {
    return getSharedSupportPathInBundleWithSuffix(QStringLiteral("SettingsRouter"));
}
QString PlugInFilesModel::getStandAloneAppsDirInBundle() const {
    return getSharedSupportPathInBundleWithSuffix(QStringLiteral("Standalone"));
}

QStringList PlugInFilesModel::getFullPathsOfPlugInsInBundle() const {
    return getFullPathsOfFilesInBundle(getPlugInDirInBundle());
}
QStringList PlugInFilesModel::getFullPathsOfManualInBundle() const {
    return getFullPathsOfFilesInBundle(getManualDirInBundle());
}
QStringList PlugInFilesModel::getFullPathsOfSettingsFilterDirsInBundle() const {
    return getFullPathsOfFilesInBundle(getSettingsDirInBundle());
}
QStringList PlugInFilesModel::getFullPathOfSettingsRouterInBundle() const {
    return getFullPathsOfFilesInBundle(getSettingsRouterDirInBundle());
}
QStringList PlugInFilesModel::getFullPathsOfStandAloneAppsInBundle() const {
    return getFullPathsOfFilesInBundle(getStandAloneAppsDirInBundle());
}

QString PlugInFilesModel::settingsInstallPath() const {
    // Cleaning matters beyond looks, as PrivilegedTargets::Allows refuses a path that cleaning
    // would change. With dataRoot "/srv/data/" the join starts "/srv/data//", which cleaning turns
    // into "/srv/data/".
    return QDir::cleanPath(settings.dataRoot + QLatin1Char('/') + company + QLatin1Char('/') +
                           product);
}
QString PlugInFilesModel::settingsRouterInstallPath() const {
    return QDir::cleanPath(settings.applicationsFolder + QLatin1Char('/') + company);
}
QString PlugInFilesModel::standAloneAppsInstallPath() const {
    // This is the folder itself, not a place inside it; PrivilegedTargets accepts only paths
    // strictly below a root.
    return QDir::cleanPath(settings.applicationsFolder);
}
QString PlugInFilesModel::installationPathFromHostPlugInPath(QString const& plugInPath) const {
    return QDir::cleanPath(plugInPath + QLatin1Char('/') + company + QLatin1Char('/') + product);
}

}  // namespace installer
