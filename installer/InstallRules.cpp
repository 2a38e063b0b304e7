/*
 * Decides from what is on disk whether an item may replace an installed one, by version number or
 * by date. Nothing is changed here; the caller removes and copies.
 */
#include "InstallRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace installer::InstallRules {

namespace {

bool Exists(QString const& path) {
    QFileInfo const info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

bool IsBundle(QString const& path) {
    QFileInfo const info(path);
    // isDir() follows links, so a link to a folder has to be ruled out separately.
    if (info.isSymLink() || !info.isDir()) return false;
    QFileInfo const infoFile(QDir(path).filePath(QString::fromLatin1(kBundleInfoFile)));
    return infoFile.isFile() && !infoFile.isSymLink();
}

unsigned long long VersionFromBundle(QString const& path) {
    QSettings const info(QDir(path).filePath(QString::fromLatin1(kBundleInfoFile)),
                         QSettings::IniFormat);
    QString text = info.value(QString::fromLatin1(kBundleVersionKey)).toString();
    text.remove(QLatin1Char('.'));
    bool ok = false;
    unsigned long long const number = text.toULongLong(&ok, 10);
    // A missing key or a text such as "1.2b" (read as "12b") gives 0, so any bundle may replace
    // that one.
    return ok ? number : 0;
}

bool IsFileOkToInstallByBundleVersion(QString const& item, QString const& destination) {
    if (!Exists(destination)) return true;
    if (!IsBundle(destination)) return true;
    if (!IsBundle(item)) return false;
    // Equal versions pass, so installing 1.2.10 over 1.2.10 compares 1210 with 1210 and replaces
    // it.
    return VersionFromBundle(item) >= VersionFromBundle(destination);
}

bool IsFileOkToInstallByModificationTime(QString const& item, QString const& destination) {
    if (!Exists(destination)) return true;
    QFileInfo const itemInfo(item);
    QFileInfo const installed(destination);
    return itemInfo.lastModified() >= installed.lastModified();
}

}  // namespace installer::InstallRules
