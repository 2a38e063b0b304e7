#pragma once

#include <QString>

// Settings-store names the settings trees share with the filter dialog.
inline QString const FILTER_DIALOG_GROUP = QStringLiteral("FilterDialog");
// In the subgroup of the internal filter name: the folder of the last export.
inline QString const FOLDER_FOR_EXPORT_STR = QStringLiteral("Export Folder");
