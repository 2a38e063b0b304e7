/*
 * Gathers JPEG paths by recursion, with one set of canonical folder paths shared by the whole walk
 * to keep it from going round in circles.
 */
#include "platform/PhotoArguments.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

void AddImagesInFolder(QStringList& list, QString const& folder, QSet<QString>& scanned) {
    QDir const dir(folder);
    if (!dir.exists()) return;
    // A link that leads back to an ancestor would otherwise repeat for ever.
    QString const canonical = dir.canonicalPath();
    if (scanned.contains(canonical)) return;
    // Recorded before the descent, so that a link further down to this folder finds it already
    // scanned.
    scanned.insert(canonical);
    // QDir's name filters ignore case by default, so a name ending in .JPG matches too.
    for (QFileInfo const& file :
         dir.entryInfoList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files)) {
        list.append(file.absoluteFilePath());
    }
    for (QFileInfo const& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        AddImagesInFolder(list, sub.absoluteFilePath(), scanned);
    }
}

}  // namespace

void AddImagesInFolder(QStringList& list, QString const& folder) {
    QSet<QString> scanned;
    AddImagesInFolder(list, folder, scanned);
}
