/*
 * Works out where the program's shared data, its README and the user's data and cache lie, from
 * environment variables, the program's folder and paths fixed at build time. It only looks at the
 * disc and creates nothing. Shared data and README are searched through a list of installation
 * folders; the user's folders come from an XDG variable, then from HOME.
 */
#include "platform/DataFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// A relative value is ignored, as the XDG rules ask; the root folder is not
// taken either, so that nothing is ever created at the top of the disk.
QString AbsoluteFolderFromEnvironment(char const* variable) {
    QString const value = qEnvironmentVariable(variable);
    if (value.isEmpty() || !QDir::isAbsolutePath(value)) return QString();
    // Cleaned before the comparison, so that "/./" is recognised as the root as well.
    QString const folder = QDir::cleanPath(value);
    return folder == QStringLiteral("/") ? QString() : folder;
}

// Where an installation keeps its data folder: beside the program, then the
// built-for prefix's.
QStringList InstallationDataFolders(QString const& programFolder) {
    QStringList folders;
    if (!programFolder.isEmpty()) folders << DataFolderBesideProgram(programFolder);
    QString const builtFor = QStringLiteral(VELMO_INSTALL_DATADIR);
    // The list never comes back empty, which the first() and last() of the callers rely on. The
    // comparison is of plain text, so a built-for path spelled differently would stay as a second
    // entry.
    if (!folders.contains(builtFor)) folders << builtFor;
    return folders;
}

QString ReadmeBelow(QString const& dataFolder) {
    return dataFolder + QStringLiteral("/" VELMO_README_FOLDER "/README.md");
}

}  // namespace

QString ProgramFolder() {
    // Qt can tell the program's folder only once an application object exists.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

QString DataFolderBesideProgram(QString const& programFolder) {
    return QDir::cleanPath(programFolder + QStringLiteral("/" VELMO_DATADIR_FROM_PROGRAM));
}

QStringList SharedDataFolderCandidates(QString const& programFolder) {
    QString const override = qEnvironmentVariable(kSharedDataFolderVariable);
    // A relative value is taken from the current folder, unlike the XDG ones, which are dropped.
    // Being the only candidate, it is used even when the product's folder is not in it.
    if (!override.isEmpty()) return {QDir::cleanPath(QFileInfo(override).absoluteFilePath())};
    return InstallationDataFolders(programFolder);
}

QString ProductDataSubfolder() {
    return QStringLiteral(VELMO_PRODUCT_DATA_FOLDER);
}

QString SharedApplicationDataPath(QString const& programFolder) {
    QStringList const candidates = SharedDataFolderCandidates(programFolder);
    for (QString const& folder : candidates) {
        if (QFileInfo(folder + QLatin1Char('/') + ProductDataSubfolder()).isDir()) return folder;
    }
    // With no match this is the built-for prefix's folder, unless VELMO_DATA_DIR is set or both
    // folders are the same.
    return candidates.last();
}

QString InstalledReadmePath(QString const& programFolder) {
    // The installation's folders are asked for directly, so VELMO_DATA_DIR does not move the
    // README. With none found, the first folder is answered, not the last as for the shared data.
    QStringList const folders = InstallationDataFolders(programFolder);
    for (QString const& folder : folders) {
        if (QFileInfo::exists(ReadmeBelow(folder))) return ReadmeBelow(folder);
    }
    return ReadmeBelow(folders.first());
}

QString UserApplicationDataPath() {
    QString const dataHome = AbsoluteFolderFromEnvironment("XDG_DATA_HOME");
    if (!dataHome.isEmpty()) return dataHome;
    QString const home = AbsoluteFolderFromEnvironment("HOME");
    // Without this test the result would be "/.local/share", a folder at the top of the disk.
    if (home.isEmpty()) return QString();
    return home + QStringLiteral("/.local/share");
}

QString UserCachePath() {
    QString const cacheHome = AbsoluteFolderFromEnvironment("XDG_CACHE_HOME");
    if (!cacheHome.isEmpty()) return cacheHome;
    QString const home = AbsoluteFolderFromEnvironment("HOME");
    // Stops here for the same reason: an empty home would give "/.cache".
    if (home.isEmpty()) return QString();
    return home + QStringLiteral("/.cache");
}

}  // namespace platform
