#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// One copy from the scaled camera picture onto the canvas: the source
// rectangle in pixels of the scaled picture and where its top-left corner goes.
struct SkinPiece {
    QRect source;
    QPoint target;

    bool operator==(SkinPiece const&) const = default;
};

// The camera picture laid out on a widget of any shape. The picture is scaled
// to fit; the room left along one axis is filled by repeating one band of the
// picture, so the camera grows wider or taller instead of being distorted.
struct SkinLayout {
    // The picture scaled to fit the widget, keeping its aspect ratio.
    QSize scaledSize;
    // Scaled width over picture width.
    double scale = 1.0;
    // Widget pixels added inside the scaled picture; at most one is non-zero.
    QPoint extra;
    // The repeated columns and rows, in pixels of the scaled picture.
    int bandLeft = 0;
    int bandTop = 0;
    int bandRight = 0;
    int bandBottom = 0;
    // The copies that compose the canvas, in drawing order.
    QList<SkinPiece> pieces;
};

// The layout of a picture of pictureSize on a widget of widgetSize.
SkinLayout LayOutSkin(QSize pictureSize, QSize widgetSize);

// The widget position of a point given in pixels of the unscaled picture.
QPoint MapSkinPoint(SkinLayout const& layout, QPoint skinPoint);
