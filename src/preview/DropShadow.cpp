/*
 * Paints a shadow as straight gray lines beside the photo's edges and one picture, in four
 * mirrored forms, at the corners. Draw sets the opacity first, so that lines and corners fade
 * alike, and clips each corner picture to the part outside the photo.
 */
#include "preview/DropShadow.h"

#include <QPainter>
#include <QPen>
#include <QRegion>
#include <algorithm>

namespace {

// Gray of the shadow 1 .. 14 pixels away from the photo.
constexpr int kLevels[14] = {144, 151, 157, 163, 168, 173, 177, 180, 183, 185, 187, 188, 189, 190};

// Inclusive pixel bounds, as the corner regions are given.
QRect Span(int left, int right, int top, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void DrawCorner(QPainter* painter, QImage const& picture, int x, int y, QRect const& first,
                QRect const& second) {
    // Qt 6 has no uniting clip operation: the L is one region.
    painter->setClipRegion(QRegion(first).united(QRegion(second)));
    painter->drawImage(x, y, picture);
}

}  // namespace

DropShadow::DropShadow() {
    bottomRight = QImage(QStringLiteral(":/corner.png"));
    topLeft = bottomRight.mirrored(true, true);
    topRight = bottomRight.mirrored(false, true);
    bottomLeft = bottomRight.mirrored(true, false);
}

void DropShadow::Draw(QPainter* painter, int x, int y, int w, int h) const {
    int const m = std::min(w, h);
    // The shorter side sets the strength: 28 pixels or fewer give 0, 114 give 86 / 172 = 0.5, and
    // from 200 on the painter's opacity is left as it came.
    if (m <= 199) painter->setOpacity(std::clamp((m - 28) / 172.0, 0.0, 1.0));

    for (int i = 1; i <= 14; ++i) {
        int const g = kLevels[i - 1];
        QPen pen(QColor(g, g, g), 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        // The lines keep about 15 pixels off the photo's corners, where the corner pictures take
        // over. At i = 1 they lie just outside the photo: row y - 1 above, row y + h below.
        painter->drawLine(x + 15, y - i, x + w - 15, y - i);
        painter->drawLine(x - i, y + 15, x - i, y + h - 15);
        painter->drawLine(x + w - 1 + i, y + 15, x + w - 1 + i, y + h - 15);
        painter->drawLine(x + 15, y + h - 1 + i, x + w - 15, y + h - 1 + i);
    }

    // Each corner picture only outside the photo, in the L its shadows leave.
    DrawCorner(painter, bottomRight, x + w - 15, y + h - 15,
               Span(x + w, x + w + 14, y + h - 14, y + h + 15),
               Span(x + w - 14, x + w + 15, y + h, y + h + 14));
    // With x = 100 and y + h = 300 the picture starts at (85, 285), and the clip leaves columns 85
    // to 99 beside the photo and rows 300 to 314 below it.
    DrawCorner(painter, bottomLeft, x - 15, y + h - 15, Span(x - 15, x - 1, y + h - 14, y + h + 15),
               Span(x - 15, x + 14, y + h, y + h + 14));
    DrawCorner(painter, topLeft, x - 15, y - 15, Span(x - 15, x - 1, y - 15, y + 14),
               Span(x - 15, x + 14, y - 15, y - 1));
    DrawCorner(painter, topRight, x + w - 15, y - 15, Span(x + w - 14, x + w + 15, y - 15, y - 1),
               Span(x + w, x + w + 14, y - 14, y + 15));

    painter->setClipping(false);
    painter->setOpacity(1.0);
}
