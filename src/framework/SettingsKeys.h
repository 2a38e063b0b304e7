#pragma once

#include <QString>

// Keys and groups of the application's settings store shared by several
// modules, in one header of the lowest layer that reads one, so that every
// module names them with the same texts. A name ending in _STR is a key, one
// ending in _GROUP a group.

// Int 0..100 in the root group, default 50: larger render blocks, faster
// renders, more memory.
inline QString const SPEED_FAVOR_FACTOR_STR = QStringLiteral("Favor Speed Factor");
// In SUNDREL_GROUP: int, index of the chosen check frequency 0..4, default 1.
inline QString const MESSAGE_CHECK_FREQ_STR = QStringLiteral("Message Check Frequency");
// In SUNDREL_GROUP: bool, default false.
inline QString const PROMPT_BEFORE_CONNECT_STR = QStringLiteral("Prompt Before Connecting");
// In FILTER_DIALOG_GROUP, then the internal filter name: bool, default false;
// nothing writes it.
inline QString const USER_SETTINGS_IMPORTED_STR = QStringLiteral("User Settings Imported");
// In FILTER_DIALOG_GROUP: colour text, default "RGB: 0 255 255 ".
inline QString const CUSTOM_BACKGROUND_COLOR_STR = QStringLiteral("Custom Matte Color");
// In FILTER_DIALOG_GROUP: colour texts, defaults "RGB: 204 204 204 " and
// "RGB: 255 255 255 ".
inline QString const PREVIEW_CHECKERBOARD_COLOR_1_STR =
    QStringLiteral("Preview Checkerboard Color 1");
inline QString const PREVIEW_CHECKERBOARD_COLOR_2_STR =
    QStringLiteral("Preview Checkerboard Color 2");
// In FILTER_DIALOG_GROUP: int, 0 checkerboard, 1 black, 2 gray, 3 white,
// 4 custom colour; default 0.
inline QString const PREVIEW_MATTE_STR = QStringLiteral("Preview Matte");
// In FILTER_DIALOG_GROUP, then the internal filter name: bool, default false;
// nothing writes it. Shows the Color Film dialog's film strip tab.
inline QString const SHOW_STRIP_TAB_STR = QStringLiteral("Show Strip Tab");
// In FILTER_DIALOG_GROUP, then the internal filter name: bool, default true.
inline QString const USE_PROGRESSIVE_PREVIEW_STR = QStringLiteral("Use Progressive Preview");
// In FILTER_DIALOG_GROUP: int, pixels 2..30, default 8.
inline QString const PREVIEW_CHECKBOARD_SIZE_STR = QStringLiteral("Preview Checkerboard Size");
// Root group: bool, default false; true means output on a new layer is off.
inline QString const OUTPUT_ON_NEW_LAYER_STR = QStringLiteral("Disable Output On New Layer");
// In FILTER_DIALOG_GROUP, then the internal filter name: the folder of the
// last export.
inline QString const FOLDER_FOR_EXPORT_STR = QStringLiteral("Export Folder");
// The message check's group.
inline QString const SUNDREL_GROUP = QStringLiteral("Sundrel");
// The filter dialog's group, which the settings trees share with it.
inline QString const FILTER_DIALOG_GROUP = QStringLiteral("FilterDialog");
// Neither read nor written.
inline QString const FORCE_SRGB_DEFAULT = QStringLiteral("Force sRGB Default Color Space");
// The news feed's group.
inline QString const RSS_FEED_GROUP = QStringLiteral("RSSFeed");
