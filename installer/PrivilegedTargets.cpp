#include "PrivilegedTargets.h"

#include <QDir>
#include <QFileInfo>

namespace installer {

namespace {

QString Normal(QString const& path) {
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

// True when every step of path below root exists as something other than a
// symbolic link, or stops existing (a missing step cannot be a link).
bool NoLinkBelow(QString const& root, QString const& path) {
    QStringList const steps = path.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = root;
    for (QString const& step : steps) {
        current += QLatin1Char('/') + step;
        QFileInfo const info(current);
        if (info.isSymLink()) return false;
        if (!info.exists()) return true;
    }
    return true;
}

}  // namespace

PrivilegedTargets::PrivilegedTargets(QStringList givenRoots) {
    for (QString const& root : givenRoots) {
        if (QDir::isAbsolutePath(root) && QDir::cleanPath(root) != QStringLiteral("/")) {
            roots.append(Normal(QDir::cleanPath(root)));
        }
    }
}

QString PrivilegedTargets::RootOf(QString const& path) const {
    if (!QDir::isAbsolutePath(path)) return QString();
    QString const normal = Normal(QDir::cleanPath(path));
    for (QString const& root : roots) {
        if (normal.startsWith(root + QLatin1Char('/'))) return root;
    }
    return QString();
}

bool PrivilegedTargets::Allows(QString const& path) const {
    if (!QDir::isAbsolutePath(path)) return false;
    QString const normal = Normal(path);
    // A path that cleaning would change names "." or ".." or doubled slashes.
    if (QDir::cleanPath(normal) != normal) return false;
    for (QString const& root : roots) {
        if (normal.startsWith(root + QLatin1Char('/')) && NoLinkBelow(root, normal)) return true;
    }
    return false;
}

}  // namespace installer
