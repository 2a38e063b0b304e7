/*
 * Builds the brush that shows through a photo's transparent parts from the stored preferences. The
 * settings are read anew on each call, so a changed preference shows at the next paint that asks
 * for the brush. Colours are stored as text and go through ZkColor.
 */
#include "preview/PreviewMatte.h"

#include <QPainter>
#include <QSettings>
#include <algorithm>

#include "framework/SettingsKeys.h"
#include "imaging/ZkColor.h"

namespace {

// A colour text of the settings; an unreadable one leaves ZkColor's default.
QColor StoredColor(QSettings const& settings, QString const& key, QString const& fallback) {
    ZkColor colour;
    colour.SetComponentsFromText(settings.value(key, fallback).toString());
    unsigned char r = 0, g = 0, b = 0;
    colour.GetRGB(&r, &g, &b);
    return QColor(r, g, b);
}

}  // namespace

QImage CheckerboardTile(int size, QColor const& first, QColor const& second) {
    QImage tile(2 * size, 2 * size, QImage::Format_RGB32);
    // Fills the whole tile, as a new QImage holds uninitialised pixels; the second colour then
    // covers two squares. With size 8 the tile is 16 x 16 and those squares start at (8, 0) and
    // (0, 8), so repeated tiles join without a seam.
    tile.fill(first);
    QPainter painter(&tile);
    painter.fillRect(size, 0, size, size, second);
    painter.fillRect(0, size, size, size, second);
    return tile;
}

QBrush PreviewMatteBrush() {
    QSettings settings;
    settings.beginGroup(FILTER_DIALOG_GROUP);
    // A missing choice, or one that is no number, reads as 0 and so gives the checkerboard; only a
    // number outside 0 to 4 reaches the default.
    switch (settings.value(PREVIEW_MATTE_STR, 0).toInt()) {
        case 0: {
            // A broken size must not make an empty tile, which paints nothing.
            int const size = std::max(1, settings.value(PREVIEW_CHECKBOARD_SIZE_STR, 8).toInt());
            return QBrush(CheckerboardTile(size,
                                           StoredColor(settings, PREVIEW_CHECKERBOARD_COLOR_1_STR,
                                                       QStringLiteral("RGB: 204 204 204 ")),
                                           StoredColor(settings, PREVIEW_CHECKERBOARD_COLOR_2_STR,
                                                       QStringLiteral("RGB: 255 255 255  "))));
        }
        case 1:
            return QBrush(Qt::black);
        case 2:
            return QBrush(Qt::gray);
        case 3:
            return QBrush(Qt::white);
        case 4:
            return QBrush(StoredColor(settings, CUSTOM_BACKGROUND_COLOR_STR,
                                      QStringLiteral("RGB: 0 255 255 ")));
        default:
            return QBrush(kPreviewSurround);
    }
}
