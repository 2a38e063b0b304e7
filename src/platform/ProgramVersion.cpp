/*
 * Gives the version compiled in as VELMO_VERSION, and only for the running application's own name.
 */
#include "platform/ProgramVersion.h"

#include <QCoreApplication>

namespace platform {

QString ProgramVersion(QString const& identifier) {
    if (identifier.isEmpty() || identifier != QCoreApplication::applicationName()) return {};
    return QStringLiteral(VELMO_VERSION);
}

}  // namespace platform
