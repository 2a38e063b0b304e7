#pragma once

#include <QString>
#include <QStringList>

#include "InstallerSettings.h"

namespace installer {

class StringTables;

// Where the items of each install stage come from (folders of the payload)
// and where they go.
class PlugInFilesModel {
public:
    PlugInFilesModel(InstallerSettings const& settings, StringTables const& strings);

    // True when the first preferred language is exactly "ja", ignoring case
    // (a language with a region, such as ja-JP, is not).
    bool IsCurrentLocale(QString const& language) const;

    QString getSharedSupportPathInBundleWithSuffix(QString const& folder) const;
    // Every entry of a folder, as full paths in name order; none when missing.
    static QStringList getFullPathsOfFilesInBundle(QString const& folder);

    QString getPlugInDirInBundle() const;
    QString getHelpDirInBundle() const;
    QString getManualDirInBundle() const;
    QString getSettingsDirInBundle() const;
    QString getSettingsRouterDirInBundle() const;
    QString getStandAloneAppsDirInBundle() const;

    QStringList getFullPathsOfPlugInsInBundle() const;
    QStringList getFullPathsOfManualInBundle() const;
    QStringList getFullPathsOfSettingsFilterDirsInBundle() const;
    QStringList getFullPathOfSettingsRouterInBundle() const;
    QStringList getFullPathsOfStandAloneAppsInBundle() const;

    // <data root>/<company>/<product>: the factory settings and the manual.
    QString settingsInstallPath() const;
    QString pdfManualInstallPath() const { return settingsInstallPath(); }
    // <applications>/<company>.
    QString settingsRouterInstallPath() const;
    // <applications>.
    QString standAloneAppsInstallPath() const;
    // <plug-in folder>/<company>/<product>.
    QString installationPathFromHostPlugInPath(QString const& plugInPath) const;

private:
    // The plain folder, or its ".japanese" variant for a Japanese user when present.
    QString LocalisedFolder(QString const& folder) const;

    InstallerSettings settings;
    QString company;
    QString product;
};

}  // namespace installer
