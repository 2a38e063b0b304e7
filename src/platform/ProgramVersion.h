#pragma once

#include <QString>

namespace platform {

// The version of the installed program that the identifier names, as its
// package gives it: this program's own version when the identifier is the
// running application's name, else an empty text (no other program's
// version is known).
QString ProgramVersion(QString const& identifier);

}  // namespace platform
