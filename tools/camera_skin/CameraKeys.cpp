/*
 * Builds the pictures of the camera's buttons in memory, each paired with the relative path it is
 * to be saved under. CameraKeyPictures chooses a size, a KeyStyle and a glyph function for each
 * key and hands them to AddKey, which has key_painter::PaintKey paint one picture per look.
 * PaintKey calls the glyph back with a box and an ink already adjusted to the look, so the glyph
 * functions contain only geometry in shares of that box. The news lamp and the resize grip are
 * painted whole by their own functions and appended directly. The numeric order of Look ties the
 * pieces together: it indexes the file suffixes and separates the active looks from the others.
 */
#include "CameraKeys.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "KeyPainter.h"
#include "PictureShapes.h"

using key_painter::Glyph;
using key_painter::KeyStyle;
using key_painter::Look;

namespace {

// The width is a share of the shorter side, so a symbol keeps its weight at any key size. A 52
// pixel square with a share of 0.09 gets a line of about 4.7 pixels.
QPen Stroke(QColor const& ink, QRectF const& box, qreal share) {
    QPen pen(ink, std::min(box.width(), box.height()) * share);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The largest square centred in the box.
QRectF Square(QRectF const& box, qreal share = 1.0) {
    // Taking the shorter side keeps glyphs undistorted in the wide box of a labelled key, and the
    // centre stays that of the box.
    qreal const side = std::min(box.width(), box.height()) * share;
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

void DiskGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.95);
    p.setPen(Stroke(ink, s, 0.09));
    p.setBrush(Qt::NoBrush);
    qreal const x = s.left(), y = s.top(), w = s.width(), h = s.height();
    // The open tray comes first, then the shaft, then an arrowhead whose middle point is the
    // shaft's lower end at 0.66, so the two strokes join there.
    p.drawPolyline(QPolygonF({{x + 0.1 * w, y + 0.6 * h},
                              {x + 0.1 * w, y + 0.9 * h},
                              {x + 0.9 * w, y + 0.9 * h},
                              {x + 0.9 * w, y + 0.6 * h}}));
    p.drawLine(QPointF(x + 0.5 * w, y + 0.08 * h), QPointF(x + 0.5 * w, y + 0.66 * h));
    p.drawPolyline(QPolygonF(
        {{x + 0.3 * w, y + 0.46 * h}, {x + 0.5 * w, y + 0.66 * h}, {x + 0.7 * w, y + 0.46 * h}}));
}

void TwoDotsGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.8);
    qreal const r = s.width() * 0.26;
    // Both colours are mixed from the ink handed in, not fixed, so the dots still change with the
    // hover and pressed looks.
    QColor second = picture_shapes::Mix(ink, QColor(0x4a, 0x90, 0xe2), 0.7f);
    QColor first = picture_shapes::Mix(ink, QColor(0xf0, 0x3a, 0x8c), 0.7f);
    p.setPen(Qt::NoPen);
    p.setBrush(second);
    // The centres lie 2.2 radii apart, which leaves a gap of a fifth of a radius between the dots.
    p.drawEllipse(QPointF(s.center().x() - r * 1.1, s.center().y()), r, r);
    p.setBrush(first);
    p.drawEllipse(QPointF(s.center().x() + r * 1.1, s.center().y()), r, r);
}

void LetterGlyph(QPainter& p, QRectF const& box, QColor const& ink, QString const& letter,
                 bool framed) {
    QRectF const s = Square(box, 0.85);
    if (framed) {
        p.setPen(Stroke(ink, s, 0.08));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(s, s.width() * 0.18, s.width() * 0.18);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Qt takes whole pixels here, so the size is cut down. On the help key the face is 54 wide,
    // the box 34.56 and the square 29.4, which gives 26 pixels for the unframed letter. A framed
    // letter is set smaller to stay clear of its border.
    font.setPixelSize(static_cast<int>(s.height() * (framed ? 0.78 : 0.9)));
    p.setFont(font);
    p.setPen(ink);
    // Centring works on the font's metrics, so small shifts correct the position by eye: 4 % down,
    // and 6 % to the right inside a frame.
    p.drawText(s.translated(framed ? s.width() * 0.06 : 0, s.height() * 0.04), Qt::AlignCenter,
               letter);
}

void DieGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.85);
    p.setPen(Stroke(ink, s, 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(s, s.width() * 0.2, s.width() * 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    qreal const r = s.width() * 0.075;
    // Pip centres as shares of the square, symmetrical about 0.5: four corners and the middle.
    for (QPointF const share : {QPointF(0.27, 0.27), QPointF(0.73, 0.27), QPointF(0.5, 0.5),
                                QPointF(0.27, 0.73), QPointF(0.73, 0.73)}) {
        p.drawEllipse(QPointF(s.left() + share.x() * s.width(), s.top() + share.y() * s.height()),
                      r, r);
    }
}

void DoubleExposureGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.9);
    qreal const r = s.width() * 0.3;
    // The centres are 1.1 radii apart, less than two radii, so the circles cut each other and the
    // intersection below is not empty.
    QPointF const a(s.center().x() - r * 0.55, s.center().y());
    QPointF const b(s.center().x() + r * 0.55, s.center().y());
    QPainterPath left, right;
    left.addEllipse(a, r, r);
    right.addEllipse(b, r, r);
    QColor overlap = ink;
    overlap.setAlpha(110);
    // The lens is filled before the outlines are stroked, otherwise its translucent colour would
    // tint the inner halves of the lines.
    p.fillPath(left.intersected(right), overlap);
    p.setPen(Stroke(ink, s, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawPath(left);
    p.drawPath(right);
}

void PowerGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.62);
    p.setPen(Stroke(ink, s, 0.11));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arc starts
    // at 125 degrees and spans 290, ending at 55, so a gap of 70 degrees stays open around the top
    // for the vertical line.
    p.drawArc(s, (90 + 35) * 16, (360 - 70) * 16);
    p.drawLine(QPointF(s.center().x(), s.top() - s.height() * 0.1), s.center());
}

// Without the vertical stroke the same drawing is the minus sign, so both keys share length and
// weight.
void PlusGlyph(QPainter& p, QRectF const& box, QColor const& ink, bool vertical) {
    QRectF const s = Square(box, 0.55);
    p.setPen(Stroke(ink, s, 0.2));
    p.drawLine(QPointF(s.left(), s.center().y()), QPointF(s.right(), s.center().y()));
    if (vertical) p.drawLine(QPointF(s.center().x(), s.top()), QPointF(s.center().x(), s.bottom()));
}

void TriangleGlyph(QPainter& p, QRectF const& box, QColor const& ink, bool pointsLeft) {
    QRectF const s = Square(box, 0.5);
    qreal const tip = pointsLeft ? s.left() : s.right();
    // The base is pulled in by 15 % on the side away from the tip, which makes the triangle
    // shallower than it is tall.
    qreal const base = pointsLeft ? s.right() - s.width() * 0.15 : s.left() + s.width() * 0.15;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{tip, s.center().y()}, {base, s.top()}, {base, s.bottom()}}));
}

void GridGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.62);
    // Two cells of 0.42 leave a gap of 0.16, so the grid fills the square exactly.
    qreal const cell = s.width() * 0.42, gap = s.width() - 2 * cell;
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            p.drawRoundedRect(
                QRectF(s.left() + column * (cell + gap), s.top() + row * (cell + gap), cell, cell),
                cell * 0.2, cell * 0.2);
        }
    }
}

void CornersGlyph(QPainter& p, QRectF const& box, QColor const& ink, bool outwards) {
    QRectF const s = Square(box, 0.6);
    p.setPen(Stroke(ink, s, 0.12));
    p.setBrush(Qt::NoBrush);
    qreal const arm = s.width() * 0.34;
    for (int corner = 0; corner < 4; ++corner) {
        // Bit 0 of the index chooses left or right and bit 1 top or bottom: 0 is upper left, 1
        // upper right, 2 lower left, 3 lower right.
        qreal const sx = corner % 2 ? 1 : -1, sy = corner / 2 ? 1 : -1;
        QPointF const tip(s.center().x() + sx * s.width() / 2,
                          s.center().y() + sy * s.height() / 2);
        // Outwards the corner's point lies at the edge, inwards it looks at the centre.
        QPointF const at = outwards ? tip : tip - QPointF(sx * arm, sy * arm);
        // The arms run back from the point in either case, so both variants cover the same area.
        // With a square of 100 and an arm of 34, the upper left corner measured from the centre
        // has its point at (-50, -50) with arms to -16 outwards, and at (-16, -16) with arms to
        // -50 inwards.
        qreal const dx = outwards ? -sx * arm : sx * arm, dy = outwards ? -sy * arm : sy * arm;
        p.drawPolyline(QPolygonF({at + QPointF(dx, 0), at, at + QPointF(0, dy)}));
    }
}

void FeedGlyph(QPainter& p, QRectF const& box, QColor const& ink) {
    QRectF const s = Square(box, 0.62);
    QPointF const origin(s.left() + s.width() * 0.12, s.bottom() - s.height() * 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(origin, s.width() * 0.1, s.width() * 0.1);
    p.setPen(Stroke(ink, s, 0.12));
    p.setBrush(Qt::NoBrush);
    for (qreal radius : {0.5, 0.85}) {
        qreal const r = s.width() * radius;
        // A quarter turn from three to twelve o'clock on a circle around the dot. The larger arc
        // reaches 0.12 + 0.85 = 0.97 of the width, so its centre line stays inside the square.
        p.drawArc(QRectF(origin.x() - r, origin.y() - r, 2 * r, 2 * r), 0, 90 * 16);
    }
}

// The names with their active looks.
bool HasActiveLooks(QString const& name) {
    // The comparison is exact. A key missing from this list gets no active files from AddKey, and
    // an active glyph passed for it is never used.
    return name == u"double-exposure" || name == u"rss" || name == u"size_toggle" ||
           name == u"setting_switch";
}

// Indexed by the numeric value of Look, so the order must follow that enum. The first three
// entries are the looks of a button that cannot be checked.
QString const kSuffixes[] = {"", "-hover", "-pressed", "-active", "-active-hover"};

// Appends the looks in enum order, three or five of them. For "left arrow" the second path is
// "buttons/left arrow-hover.png". An empty activeGlyph means the normal glyph is kept, and then
// only the ink and the indicator tell the active looks apart.
void AddKey(QList<NamedPicture>& pictures, QString const& name, QSize size, KeyStyle const& style,
            Glyph const& glyph, Glyph const& activeGlyph = {}) {
    int const looks = HasActiveLooks(name) ? 5 : 3;
    for (int look = 0; look < looks; ++look) {
        bool const active = look >= 3;
        pictures.append({QStringLiteral("buttons/%1%2.png").arg(name, kSuffixes[look]),
                         key_painter::PaintKey(size, style, static_cast<Look>(look),
                                               active && activeGlyph ? activeGlyph : glyph)});
    }
}

KeyStyle RoundKey(QSize size, qreal radius) {
    KeyStyle style;
    style.round = true;
    // The face sits one pixel above the middle, which leaves more room below for the shadow. A 118
    // pixel picture with radius 46 gets a face from (13, 12) to (105, 104), so 12 pixels remain
    // above and 14 below.
    style.face = QRectF(size.width() / 2.0 - radius, size.height() / 2.0 - radius - 1, 2 * radius,
                        2 * radius);
    return style;
}

KeyStyle WideKey(QString const& label) {
    KeyStyle style;
    // Fixed for a picture of 170 by 120: margins of 7 at the sides, 5 above and 9 below, where the
    // shadow falls. Another picture size needs another face.
    style.face = QRectF(7, 5, 156, 106);
    style.label = label;
    return style;
}

// The news lamp: amber glass behind a chrome ring, dark until news arrive.
QImage NewsLamp(Look look) {
    QImage picture = picture_shapes::Transparent(70, 70);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPointF const centre(35, 34);
    bool const lit = look == Look::Active || look == Look::ActiveHover;
    bool const hover = look == Look::Hover || look == Look::ActiveHover;
    bool const pressed = look == Look::Pressed;
    // Stops are shares of the radius 30, so the ring's shading runs from 22.5 outwards, just
    // beyond the glass of radius 22 painted over the middle.
    QRadialGradient chrome(centre, 30);
    chrome.setColorAt(0.75, QColor(0x6a, 0x6a, 0x6e));
    chrome.setColorAt(0.9, QColor(0xe8, 0xe8, 0xe4));
    chrome.setColorAt(1.0, QColor(0x50, 0x50, 0x54));
    p.setPen(QPen(QColor(0, 0, 0, 150), 1.2));
    p.setBrush(chrome);
    p.drawEllipse(centre, 29, 29);
    // The gradient starts up and to the left of the centre, so the light seems to come from there.
    // Parts of the glass farther than 26 from that point take the plain edge colour.
    QRadialGradient glass(centre - QPointF(6, 7), 26);
    QColor core = lit ? QColor(0xff, 0xd2, 0x6a) : QColor(0x8a, 0x56, 0x1a);
    QColor edge = lit ? QColor(0xe8, 0x7a, 0x10) : QColor(0x3a, 0x22, 0x0a);
    if (hover) {
        core = core.lighter(118);
        edge = edge.lighter(130);
    }
    if (pressed) {
        core = core.darker(130);
        edge = edge.darker(130);
    }
    glass.setColorAt(0, core);
    glass.setColorAt(1, edge);
    p.setBrush(glass);
    p.setPen(QPen(QColor(0, 0, 0, 180), 1.0));
    p.drawEllipse(centre, 22, 22);
    // The symbol goes over the glass and under the reflection, which is why it is painted between
    // the two. Its ink is translucent and lets the glass colour through.
    FeedGlyph(p, QRectF(centre.x() - 16, centre.y() - 16, 32, 32),
              lit ? QColor(0x7a, 0x3a, 0x00, 220) : QColor(0xff, 0xc8, 0x80, 120));
    // The glass's reflection.
    QRadialGradient shine(centre - QPointF(8, 10), 12);
    // The fade is round with radius 12 but the ellipse is only 8 high, so the reflection still has
    // about a third of its strength at its upper and lower rim.
    shine.setColorAt(0, QColor(255, 255, 255, 140));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(centre - QPointF(8, 10), 12, 8);
    return picture;
}

// The grip: three ridges across the lower right corner, lit while held.
QImage ResizeGrip(Look look) {
    QImage picture = picture_shapes::Transparent(56, 56);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover counts as lit too, so the hover and pressed pictures come out the same.
    bool const lit = look != Look::Normal;
    for (qreal start : {14.0, 26.0, 38.0}) {
        p.setPen(QPen(QColor(0, 0, 0, 200), 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(start, 50), QPointF(50, start));
        // The coloured line lies on the same diagonal as the dark one, since start + 1 + 49 equals
        // start + 50. Being half as wide and slightly shorter, it leaves a dark border all round.
        p.setPen(QPen(lit ? key_painter::Lit() : QColor(0x8a, 0x8a, 0x8e), 1.6, Qt::SolidLine,
                      Qt::RoundCap));
        p.drawLine(QPointF(start + 1, 49), QPointF(49, start + 1));
    }
    return picture;
}

}  // namespace

QList<NamedPicture> CameraKeyPictures() {
    QList<NamedPicture> pictures;
    QSize const wide(170, 120);

    KeyStyle save = WideKey(QStringLiteral("SAVE"));
    AddKey(pictures, "todisk", wide, save, DiskGlyph);
    AddKey(pictures, "flickr", wide, WideKey(QStringLiteral("FLICKR")), TwoDotsGlyph);
    AddKey(pictures, "facebook", wide, WideKey(QStringLiteral("FACEBOOK")),
           [](QPainter& p, QRectF const& box, QColor const& ink) {
               LetterGlyph(p, box, ink, QStringLiteral("f"), true);
           });
    AddKey(pictures, "random", wide, WideKey(QStringLiteral("RANDOM")), DieGlyph);
    KeyStyle doubleExposure = WideKey(QStringLiteral("DOUBLE"));
    doubleExposure.led = true;
    AddKey(pictures, "double-exposure", wide, doubleExposure, DoubleExposureGlyph);

    KeyStyle exit = RoundKey(QSize(118, 118), 46);
    exit.rim = QColor(0xc8, 0x2a, 0x1e);
    AddKey(pictures, "done", QSize(118, 118), exit,
           [](QPainter& p, QRectF const& box, QColor const& ink) {
               // Mixing red into the ink passed in, rather than using a fixed red, keeps the hover
               // and pressed changes visible.
               PowerGlyph(p, box, picture_shapes::Mix(ink, QColor(0xff, 0x60, 0x48), 0.5f));
           });

    QSize const pad(60, 60);
    // One style serves four keys, so the plus, minus and arrow keys share the same face.
    KeyStyle const padKey = RoundKey(pad, 23);
    AddKey(pictures, "plus", pad, padKey,
           [](QPainter& p, QRectF const& b, QColor const& ink) { PlusGlyph(p, b, ink, true); });
    AddKey(pictures, "minus", pad, padKey,
           [](QPainter& p, QRectF const& b, QColor const& ink) { PlusGlyph(p, b, ink, false); });
    AddKey(pictures, "left arrow", pad, padKey,
           [](QPainter& p, QRectF const& b, QColor const& ink) { TriangleGlyph(p, b, ink, true); });
    AddKey(
        pictures, "right arrow", pad, padKey,
        [](QPainter& p, QRectF const& b, QColor const& ink) { TriangleGlyph(p, b, ink, false); });
    // The only light face here, which is why the ink is replaced by a dark one.
    KeyStyle centre = RoundKey(QSize(94, 94), 33);
    centre.top = QColor(0xe6, 0xe6, 0xe2);
    centre.bottom = QColor(0x9c, 0x9c, 0x98);
    centre.ink = QColor(0x2c, 0x2c, 0x30);
    AddKey(pictures, "select_all", QSize(94, 94), centre, GridGlyph);

    QSize const small(70, 70);
    AddKey(pictures, "help", small, RoundKey(small, 27),
           [](QPainter& p, QRectF const& b, QColor const& ink) {
               LetterGlyph(p, b, ink, QStringLiteral("?"), false);
           });
    // The second function is the active glyph: the corners point outwards when idle and inwards
    // when checked.
    AddKey(
        pictures, "size_toggle", small, RoundKey(small, 27),
        [](QPainter& p, QRectF const& b, QColor const& ink) { CornersGlyph(p, b, ink, true); },
        [](QPainter& p, QRectF const& b, QColor const& ink) { CornersGlyph(p, b, ink, false); });

    // The lamp does not pass through AddKey, so the paths are built here in the same scheme. Five
    // looks, because it can be active.
    for (int look = 0; look < 5; ++look) {
        pictures.append({QStringLiteral("buttons/rss%1.png").arg(kSuffixes[look]),
                         NewsLamp(static_cast<Look>(look))});
    }
    // Stops before the active looks, as the grip cannot be checked.
    for (int look = 0; look < 3; ++look) {
        pictures.append({QStringLiteral("buttons/resize%1.png").arg(kSuffixes[look]),
                         ResizeGrip(static_cast<Look>(look))});
    }

    QSize const arrow(37, 37);
    AddKey(pictures, "settings_left", arrow, RoundKey(arrow, 15),
           [](QPainter& p, QRectF const& b, QColor const& ink) { TriangleGlyph(p, b, ink, true); });
    AddKey(
        pictures, "settings_right", arrow, RoundKey(arrow, 15),
        [](QPainter& p, QRectF const& b, QColor const& ink) { TriangleGlyph(p, b, ink, false); });
    // No active glyph is given, so the checked state shows in the indicator dot and the orange
    // ink.
    KeyStyle toggle = RoundKey(QSize(61, 61), 22);
    toggle.led = true;
    AddKey(pictures, "setting_switch", QSize(61, 61), toggle, PowerGlyph);
    return pictures;
}
