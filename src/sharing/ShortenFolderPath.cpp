#include "sharing/ShortenFolderPath.h"

#include <QDir>

QString ShortenFolderPath(QString const& path) {
    QString shown = QDir::cleanPath(QDir::fromNativeSeparators(path));
    // Only a leading home folder: the same text deeper in the path names
    // another folder and stays.
    QString const home = QDir::homePath() + QLatin1Char('/');
    if (shown.startsWith(home)) shown.remove(0, home.size());
    return shown;
}
