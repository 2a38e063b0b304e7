#include "platform/DataFolders.h"

#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {

// A relative value is ignored, as the XDG rules ask; the root folder is not
// taken either, so that nothing is ever created at the top of the disk.
QString AbsoluteFolderFromEnvironment(char const* variable) {
    QString const value = qEnvironmentVariable(variable);
    if (value.isEmpty() || !QDir::isAbsolutePath(value)) return QString();
    QString const folder = QDir::cleanPath(value);
    return folder == QStringLiteral("/") ? QString() : folder;
}

}  // namespace

QString SharedApplicationDataPath() {
    QString const override = qEnvironmentVariable(kSharedDataFolderVariable);
    if (!override.isEmpty()) return QDir::cleanPath(QFileInfo(override).absoluteFilePath());
    return QStringLiteral(VELMO_INSTALL_DATADIR);
}

QString InstalledReadmePath() {
    // Where the install step puts it (the top CMakeLists.txt).
    return QStringLiteral(VELMO_INSTALL_DATADIR "/doc/velmo/README.md");
}

QString UserApplicationDataPath() {
    QString const dataHome = AbsoluteFolderFromEnvironment("XDG_DATA_HOME");
    if (!dataHome.isEmpty()) return dataHome;
    QString const home = AbsoluteFolderFromEnvironment("HOME");
    if (home.isEmpty()) return QString();
    return home + QStringLiteral("/.local/share");
}

}  // namespace platform
