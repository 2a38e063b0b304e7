#pragma once

#include <QString>

// Whether both paths name one existing file, links and dot segments resolved.
bool IsSameFile(QString const& a, QString const& b);

// Whether the path names an existing setting file (".f1s") directly inside
// the folder, links resolved; false for an empty folder.
bool IsSettingFileIn(QString const& path, QString const& folder);
