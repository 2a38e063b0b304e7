#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <functional>

// Paints the camera's keys: a graphite or silver face with a soft shadow, a
// glyph and an optional printed label, in the five looks a skinned button
// shows.
namespace key_painter {

enum class Look { Normal, Hover, Pressed, Active, ActiveHover };

// Draws a symbol into the box with the ink colour.
using Glyph = std::function<void(QPainter&, QRectF const& box, QColor const& ink)>;

struct KeyStyle {
    bool round = false;
    // The face inside the picture; the rest stays transparent.
    QRectF face;
    // Face gradient, top to bottom.
    QColor top = QColor(0x4c, 0x4c, 0x51);
    QColor bottom = QColor(0x25, 0x25, 0x29);
    // The glyph's colour on an idle face.
    QColor ink = QColor(0xe4, 0xe4, 0xe4);
    // A coloured ring around the face; invalid for none.
    QColor rim;
    // An indicator dot in the face's upper right, lit while active.
    bool led = false;
    QString label;
};

// The orange of everything lit on the camera.
QColor Lit();

QImage PaintKey(QSize size, KeyStyle const& style, Look look, Glyph const& glyph);

}  // namespace key_painter
