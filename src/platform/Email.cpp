/*
 * Starts the mail program detached, with body and path as separate arguments, and words a failed
 * start for the user.
 */
#include "platform/Email.h"

#include <QCoreApplication>
#include <QProcess>

namespace platform {

QString EmailFileAsAttachment(QString const& filePath, QString const& body,
                              QString const& program) {
    QStringList const arguments{QStringLiteral("--utf8"), QStringLiteral("--body"), body,
                                QStringLiteral("--attach"), filePath};
    // Only the start is known here: a failure later in the program still returns an empty text.
    if (QProcess::startDetached(program, arguments)) return QString();
    return QCoreApplication::translate("platform", "The mail program could not be started (%1).")
        .arg(program);
}

}  // namespace platform
