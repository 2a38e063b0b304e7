#pragma once

#include <QString>

// Keys of the application's settings store shared by several modules; kept
// in the lowest layer that reads one.

// Int 0..100 in the root group, default 50: larger render blocks, faster
// renders, more memory.
inline QString const SPEED_FAVOR_FACTOR_STR = QStringLiteral("Favor Speed Factor");

// The filter dialog's group, which the settings trees share with it.
inline QString const FILTER_DIALOG_GROUP = QStringLiteral("FilterDialog");
// In the subgroup of the internal filter name: the folder of the last export.
inline QString const FOLDER_FOR_EXPORT_STR = QStringLiteral("Export Folder");
// In the subgroup of the internal filter name: render a low-resolution
// preview before the full-resolution one (bool, default true).
inline QString const USE_PROGRESSIVE_PREVIEW_STR = QStringLiteral("Use Progressive Preview");
