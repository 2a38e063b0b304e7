#pragma once

#include <QString>
#include <functional>

// The first of the paths beside path whose base name (up to its first dot)
// is followed by "-2", "-3", ... that taken refuses: the name a photo's file
// gets when another file already holds its own name.
QString NumberedFreePath(QString const& path, std::function<bool(QString const&)> const& taken);
