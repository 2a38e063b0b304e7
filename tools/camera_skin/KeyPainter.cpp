/*
 * Paints one key in one look into a new transparent picture. PaintKey stacks the layers from back
 * to front: shadow, coloured ring, face, edges, hover glow, indicator, label and finally the
 * caller's glyph. FacePath supplies the outline for shadow, face, edges and glow, so they keep the
 * same kind of shape, and InkFor gives label and glyph one common colour. Nothing is kept between
 * calls; the look alone decides how the style is varied.
 */
#include "KeyPainter.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "PictureShapes.h"

namespace key_painter {

namespace {

QPainterPath FacePath(KeyStyle const& style, QRectF const& face) {
    QPainterPath path;
    if (style.round) {
        path.addEllipse(face);
    } else {
        // The corner radius is taken from the rectangle passed in, so the slightly larger or
        // smaller outlines get corners to match. A face of 156 by 106 has a radius of about 17.
        qreal const radius = std::min(face.width(), face.height()) * 0.16;
        path.addRoundedRect(face, radius, radius);
    }
    return path;
}

// The active looks ignore the style's own ink and use the lit orange, so an active key reads the
// same whatever its idle colour.
QColor InkFor(KeyStyle const& style, Look look) {
    switch (look) {
        case Look::Hover:
            return picture_shapes::Mix(style.ink, QColor(0xff, 0xd3, 0x94), 0.75f);
        case Look::Pressed:
            return style.ink.darker(125);
        case Look::Active:
            return Lit();
        case Look::ActiveHover:
            return Lit().lighter(125);
        case Look::Normal:
            break;
    }
    return style.ink;
}

}  // namespace

QColor Lit() {
    return QColor(0xff, 0xa0, 0x28);
}

QImage PaintKey(QSize size, KeyStyle const& style, Look look, Glyph const& glyph) {
    QImage picture = picture_shapes::Transparent(size.width(), size.height());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    bool const pressed = look == Look::Pressed;
    bool const hover = look == Look::Hover || look == Look::ActiveHover;
    // A sixtieth of the face's shorter side, by which line widths and offsets scale. It is about
    // 1.77 pixels on a 106 pixel high face and 0.5 on a 30 pixel one.
    qreal const unit = std::min(style.face.width(), style.face.height()) / 60.0;
    // Everything placed from this rectangle, including label, glyph and indicator, moves down with
    // a pressed key.
    QRectF const face = style.face.translated(0, pressed ? 1.5 * unit : 0);
    QPainterPath const path = FacePath(style, face);

    // The shadow the key casts on the body; a pressed key sits lower and casts less.
    painter.fillPath(FacePath(style, style.face.translated(0, (pressed ? 1.0 : 2.5) * unit)),
                     QColor(0, 0, 0, pressed ? 70 : 120));
    if (style.rim.isValid()) {
        QPainterPath ring;
        // The ring is an ellipse whatever the face's shape, so it suits round keys. The face
        // painted next covers all but the outer 4 units. A darkening factor of 100 leaves the
        // colour as it is.
        ring.addEllipse(face.adjusted(-4 * unit, -4 * unit, 4 * unit, 4 * unit));
        painter.fillPath(ring, style.rim.darker(pressed ? 140 : 100));
    }

    QColor top = style.top, bottom = style.bottom;
    // Turning the gradient upside down puts the dark end on top, which makes the key look pushed
    // in.
    if (pressed) std::swap(top, bottom);
    if (hover) {
        top = top.lighter(112);
        bottom = bottom.lighter(112);
    }
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(path, gradient);

    // A bright upper edge and a dark outline give the face its thickness.
    QLinearGradient shine(face.topLeft(), face.bottomLeft());
    shine.setColorAt(0, QColor(255, 255, 255, pressed ? 30 : 90));
    shine.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.setPen(QPen(QBrush(shine), 1.2 * unit));
    // This stays in force for the outline and the glow below. With a brush set, those paths would
    // be filled and hide the face.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(FacePath(style, face.adjusted(unit, unit, -unit, -unit)));
    painter.setPen(QPen(QColor(8, 8, 10, 220), 1.0 * unit));
    painter.drawPath(path);

    if (hover) {
        QColor glow = Lit();
        glow.setAlpha(170);
        painter.setPen(QPen(glow, 2.0 * unit));
        painter.drawPath(
            FacePath(style, face.adjusted(-1.5 * unit, -1.5 * unit, 1.5 * unit, 1.5 * unit)));
    }

    bool const active = look == Look::Active || look == Look::ActiveHover;
    if (style.led) {
        // On a round face of radius 30 units the dot's centre is 18 units right of and above the
        // middle, about 25.5 away. With its radius of 3.5 it just stays inside the circle.
        QPointF const centre(face.right() - 12 * unit, face.top() + 12 * unit);
        qreal const radius = 3.5 * unit;
        if (active) {
            // The halo is painted first so that the dot lies on top of it.
            QRadialGradient halo(centre, radius * 3);
            halo.setColorAt(0, QColor(0xff, 0xc0, 0x50, 200));
            halo.setColorAt(1, QColor(0xff, 0x90, 0x20, 0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(halo);
            painter.drawEllipse(centre, radius * 3, radius * 3);
        }
        painter.setPen(QPen(QColor(0, 0, 0, 160), 0.8 * unit));
        painter.setBrush(active ? QColor(0xff, 0xd0, 0x70) : QColor(0x3a, 0x2c, 0x18));
        painter.drawEllipse(centre, radius, radius);
    }

    QColor const ink = InkFor(style, look);
    QRectF box = face.adjusted(face.width() * 0.18, face.height() * 0.16, -face.width() * 0.18,
                               -face.height() * 0.16);
    if (!style.label.isEmpty()) {
        QRectF const labelBox(face.left(), face.bottom() - face.height() * 0.34, face.width(),
                              face.height() * 0.26);
        // The label takes the lower part and the glyph's box is cut to what is left. On a 106
        // pixel high face the label strip begins 36 above the bottom, the glyph has from 12.7 to
        // 67.8, and the text is 17 pixels high.
        box.setBottom(labelBox.top() - face.height() * 0.02);
        box.setTop(face.top() + face.height() * 0.12);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(static_cast<int>(labelBox.height() * 0.62));
        font.setLetterSpacing(QFont::PercentageSpacing, 108);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(labelBox, Qt::AlignCenter, style.label);
    }
    // An empty function leaves the face without a symbol; calling it would throw. The glyph
    // inherits the painter as it stands, with antialiasing on but with leftover pen and brush, so
    // it must set those it uses.
    if (glyph) glyph(painter, box, ink);
    return picture;
}

}  // namespace key_painter
