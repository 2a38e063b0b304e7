/*
 * Compares files by their canonical paths, so different spellings of one location count as equal.
 */
#include "settings/SettingFileChecks.h"

#include <QDir>
#include <QFileInfo>

bool IsSameFile(QString const& a, QString const& b) {
    QString const canonical = QFileInfo(a).canonicalFilePath();
    // The canonical path of a missing file is empty; without this test two missing files would
    // count as the same.
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

bool IsSettingFileIn(QString const& path, QString const& folder) {
    if (folder.isEmpty()) return false;
    QString const canonicalFolder = QDir(folder).canonicalPath();
    QFileInfo const file(QFileInfo(path).canonicalFilePath());
    return !canonicalFolder.isEmpty() && file.isFile() && file.suffix() == QLatin1String("f1s") &&
           file.absolutePath() == canonicalFolder;
}
