/*
 * Fits a picture into a widget of another shape by repeating a band of it along the axis with room
 * left. LayOutSkin computes the scale, the band and the list of copies; MapSkinPoint later uses
 * the same scale, band and added pixels to move a point of the unscaled picture to where the
 * copies put it. The two must agree, or whatever is placed by mapped points drifts off the painted
 * picture.
 */
#include "camera/SkinLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Where the bands lie, as shares of the scaled picture's width and height.
constexpr double kBandLeftShare = 0.253;
constexpr double kBandRightShare = 0.355;
constexpr double kBandTopShare = 0.565;
constexpr double kBandBottomShare = 0.72;

// Copies of a band of the given length laid end to end from start to end,
// the last one cut short. An empty band repeats nothing, however much room
// is left, rather than never reaching the end.
template <typename MakePiece>
void RepeatBand(int start, int end, int bandLength, QList<SkinPiece>& pieces,
                MakePiece const& makePiece) {
    if (bandLength <= 0) return;
    for (int at = start; at < end; at += bandLength) {
        pieces.append(makePiece(at, std::min(bandLength, end - at)));
    }
}

}  // namespace

SkinLayout LayOutSkin(QSize pictureSize, QSize widgetSize) {
    SkinLayout layout;
    // The default layout has an empty scaledSize and no pieces, so there is nothing to draw.
    if (pictureSize.isEmpty()) return layout;
    QSize const scaled = pictureSize.scaled(widgetSize, Qt::KeepAspectRatio);
    int const sw = scaled.width(), sh = scaled.height();
    int const cw = widgetSize.width(), ch = widgetSize.height();
    layout.scaledSize = scaled;
    layout.scale = static_cast<double>(sw) / pictureSize.width();
    int const bandLeft = layout.bandLeft = static_cast<int>(sw * kBandLeftShare);
    int const bandRight = layout.bandRight = static_cast<int>(sw * kBandRightShare);
    int const bandTop = layout.bandTop = static_cast<int>(sh * kBandTopShare);
    int const bandBottom = layout.bandBottom = static_cast<int>(sh * kBandBottomShare);
    // Where the part beyond the band starts, counted back from the widget's far edge. A 1000x1000
    // picture on a 700x500 widget scales to 500x500 with band columns 126 to 177, so right is 700
    // - (500 - 177) = 377.
    int const right = cw - (sw - bandRight);
    int const bottom = ch - (sh - bandBottom);
    int const bandWidth = bandRight - bandLeft, bandHeight = bandBottom - bandTop;

    QList<SkinPiece>& pieces = layout.pieces;
    pieces.append({QRect(0, 0, bandLeft, bandTop), QPoint(0, 0)});
    pieces.append({QRect(bandRight, 0, sw - bandRight, bandTop), QPoint(right, 0)});
    pieces.append(
        {QRect(bandRight, bandBottom, sw - bandRight, sh - bandBottom), QPoint(right, bottom)});
    pieces.append({QRect(0, bandBottom, bandLeft, sh - bandBottom), QPoint(0, bottom)});
    // Equal when the scaled picture already fills the width: any room left is then below, and rows
    // are repeated. An exact fit also comes here, with extra zero and the band drawn once.
    if (right == bandRight) {
        pieces.append({QRect(bandLeft, 0, bandWidth, bandTop), QPoint(bandLeft, 0)});
        pieces.append(
            {QRect(bandLeft, bandBottom, bandWidth, sh - bandBottom), QPoint(bandLeft, bottom)});
        layout.extra = QPoint(0, (bottom - bandTop) - bandHeight);
        RepeatBand(bandTop, bottom, bandHeight, pieces, [&](int y, int height) {
            return SkinPiece{QRect(0, bandTop, sw, height), QPoint(0, y)};
        });
    } else {
        pieces.append({QRect(0, bandTop, bandLeft, bandHeight), QPoint(0, bandTop)});
        pieces.append(
            {QRect(bandRight, bandTop, sw - bandRight, bandHeight), QPoint(right, bandTop)});
        // In the 700x500 example this is (377 - 126) - 51 = 200. The 251 columns to fill take four
        // copies of 51 and a last one of 47.
        layout.extra = QPoint((right - bandLeft) - bandWidth, 0);
        RepeatBand(bandLeft, right, bandWidth, pieces, [&](int x, int width) {
            return SkinPiece{QRect(bandLeft, 0, width, sh), QPoint(x, 0)};
        });
    }
    return layout;
}

QPoint MapSkinPoint(SkinLayout const& layout, QPoint skinPoint) {
    double x = skinPoint.x() * layout.scale;
    double y = skinPoint.y() * layout.scale;
    if (layout.extra.x() != 0) {
        if (x > layout.bandRight) {
            x += layout.extra.x();
        } else if (x > layout.bandLeft) {
            // Spreads the shift evenly over the band, from none at its left edge to all of extra
            // at its right, so positions never jump. With the example's layout, 150 moves to about
            // 244. The divisor is positive, as x lies between the two edges.
            x += layout.extra.x() * (x - layout.bandLeft) / (layout.bandRight - layout.bandLeft);
        }
    }
    // Inside the band the first copy keeps its place, so only points below it move.
    if (layout.extra.y() != 0 && y > layout.bandBottom) y += layout.extra.y();
    // Rounds to the nearest pixel with halves going up, for negative values too: 112.5 gives 113
    // and -2.5 gives -2.
    return QPoint(static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)));
}
