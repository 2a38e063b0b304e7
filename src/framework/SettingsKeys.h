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

// In the filter dialog's group, written by the preferences: what the preview
// shows under the transparent parts of a photo. "Preview Matte" is 0 a
// checkerboard of the size and two colours below, 1 black, 2 gray, 3 white,
// 4 the custom colour; the colours are colour texts.
inline QString const PREVIEW_MATTE_STR = QStringLiteral("Preview Matte");
inline QString const PREVIEW_CHECKBOARD_SIZE_STR = QStringLiteral("Preview Checkerboard Size");
inline QString const PREVIEW_CHECKERBOARD_COLOR_1_STR =
    QStringLiteral("Preview Checkerboard Color 1");
inline QString const PREVIEW_CHECKERBOARD_COLOR_2_STR =
    QStringLiteral("Preview Checkerboard Color 2");
inline QString const CUSTOM_BACKGROUND_COLOR_STR = QStringLiteral("Custom Matte Color");
