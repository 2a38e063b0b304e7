#pragma once

#include <QString>

// The form in which a folder or file path is shown to the user: forward
// slashes, cleaned, and the home folder left off its start. Only shown, never
// used to reach a file.
QString ShortenFolderPath(QString const& path);
