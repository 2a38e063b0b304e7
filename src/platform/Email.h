#pragma once

#include <QString>

namespace platform {

// Opens a new message in the user's mail program with the file attached and
// the text as its body, through xdg-email. The program and its arguments are
// passed as a list, never through a shell, so no character of the path or the
// text is interpreted. The mail program may stay open as long as the user
// likes, so it is not waited for. Returns an empty text when it was started,
// else a translated description of the failure. `program` replaces xdg-email
// (tests).
QString EmailFileAsAttachment(QString const& filePath, QString const& body,
                              QString const& program = QStringLiteral("xdg-email"));

}  // namespace platform
