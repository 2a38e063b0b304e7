/*
 * Makes the four small pictures of the thumbnail strip and pairs them with their paths below the
 * resource folder. StripTextures calls one painter per picture and takes the plain clear one
 * straight from picture_shapes. The doodle is built from paths that Wobbly and WobblyCircle bend
 * with sine waves, where the seed only shifts the phase, so the same picture results each time.
 */
#include "StripTextures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "KeyPainter.h"
#include "PictureNoise.h"
#include "PictureShapes.h"

namespace {

QImage BackgroundTile() {
    QImage tile(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A dark grey with noise on top of 22, and blue two steps higher for a cool tone. A
            // hash of 0.5 gives 25 and the pixel (25, 25, 27).
            int const v = 22 + static_cast<int>(picture_noise::Hash(x, y, 31) * 6);
            tile.setPixel(x, y, qRgb(v, v, v + 2));
        }
    }
    return tile;
}

QImage SelectedBase() {
    QImage picture = picture_shapes::Transparent(64, 64);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = key_painter::Lit();
    fill.setAlpha(60);
    p.setPen(QPen(key_painter::Lit(), 4));
    p.setBrush(fill);
    // The 4 pixel pen is centred on the rectangle's edge, so an inset of 2 makes the frame reach
    // the picture's border without being clipped.
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 8, 8);
    return picture;
}

// A line that wobbles a little, as if drawn by hand.
QPainterPath Wobbly(QList<QPointF> const& corners, bool closed, int seed) {
    QPainterPath path;
    int const count = static_cast<int>(corners.size());
    // A closed line has one more segment, which the modulo below leads back to the first corner.
    // With no corners the loop does not run and the path stays empty.
    int const segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        QPointF const a = corners[i], b = corners[(i + 1) % count];
        for (int step = 0; step <= 24; ++step) {
            qreal const t = step / 24.0;
            QPointF const normal(-(b - a).y(), (b - a).x());
            qreal const length = std::hypot(normal.x(), normal.y());
            // Three half waves per segment, at most 3 pixels to either side. Adding the index
            // shifts the phase, so neighbouring segments do not bend alike.
            qreal const wobble = std::sin(t * M_PI * 3 + seed + i) * 3.0;
            // Two equal corners have no direction, so the offset is dropped there instead of
            // dividing by zero.
            QPointF const at =
                a + (b - a) * t + (length > 0 ? normal / length * wobble : QPointF());
            // Only the very first point moves the pen. Later segments begin with a line, which
            // bridges the small jump at a corner where the two offsets differ.
            if (i == 0 && step == 0) {
                path.moveTo(at);
            } else {
                path.lineTo(at);
            }
        }
    }
    if (closed) path.closeSubpath();
    return path;
}

QPainterPath WobblyCircle(QPointF centre, qreal radius, int seed) {
    QList<QPointF> points;
    for (int i = 0; i < 48; ++i) {
        qreal const angle = i * 2 * M_PI / 48;
        // Five whole waves fit around the circle, so the end meets the start without a step. A
        // radius of 78 varies between 75 and 81.
        qreal const r = radius + std::sin(angle * 5 + seed) * 3.0;
        points.append(centre + QPointF(std::cos(angle), std::sin(angle)) * r);
    }
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    path.closeSubpath();
    return path;
}

QImage CameraDoodle() {
    QImage picture = picture_shapes::Transparent(500, 500);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x9a, 0x9a, 0xa0), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // With no brush set, the closed body and lens paths remain outlines.
    p.drawPath(Wobbly({{70, 170},
                       {190, 170},
                       {215, 125},
                       {305, 125},
                       {330, 170},
                       {430, 170},
                       {430, 380},
                       {70, 380}},
                      true, 1));
    p.drawPath(WobblyCircle(QPointF(250, 275), 78, 2));
    p.drawPath(WobblyCircle(QPointF(250, 275), 38, 3));
    p.drawPath(Wobbly({{100, 140}, {145, 140}}, false, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9a, 0x9a, 0xa0));
    p.drawEllipse(QPointF(380, 210), 12, 12);
    return picture;
}

}  // namespace

QList<NamedPicture> StripTextures() {
    return {
        {QStringLiteral("icons/thumbnail-bg-tile.png"), BackgroundTile()},
        {QStringLiteral("icons/thumbnail_transparent.png"), picture_shapes::Transparent(16, 16)},
        {QStringLiteral("icons/thumbnail_active.png"), SelectedBase()},
        {QStringLiteral("icons/squiggley_camera.png"), CameraDoodle()}};
}
