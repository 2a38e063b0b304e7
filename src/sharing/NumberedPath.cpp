/*
 * Counts up from 2 until taken refuses a candidate: for "a/b.tar.gz" the first one tried is
 * "a/b-2.tar.gz". There is no upper limit, so taken must refuse some name.
 */
#include "sharing/NumberedPath.h"

#include <QFileInfo>

QString NumberedFreePath(QString const& path, std::function<bool(QString const&)> const& taken) {
    QFileInfo const info(path);
    QString const suffix = info.completeSuffix();
    for (int n = 2;; ++n) {
        QString candidate = info.path() + u'/' + info.baseName() + u'-' + QString::number(n);
        if (!suffix.isEmpty()) candidate += u'.' + suffix;
        if (!taken(candidate)) return candidate;
    }
}
