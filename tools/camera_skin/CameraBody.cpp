/*
 * Draws the camera's back and the look strips' backdrop at fixed pixel positions. Noise textures
 * are written straight into the pixels of a separate image, which is then painted through the
 * body's rounded outline; the other parts are drawn over or under it with QPainter. Order matters
 * throughout: the parts on top go down before the body that covers their feet, and openings erase
 * what is already there, so they follow the surfaces they pierce. The helpers share one painter
 * and leave their pen and brush set, so each sets what it needs.
 */
#include "CameraBody.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "PictureNoise.h"
#include "PictureShapes.h"

namespace {

constexpr int kWidth = 2100;
constexpr int kHeight = 1450;
QRectF const kBody(26, 110, 2048, 1318);
constexpr qreal kBodyRadius = 64;
// The top plate ends at this row; the leatherette starts below it.
constexpr int kPlateBottom = 452;

// A QRect made from two points includes both, so this window is 782 - 225 + 1 = 558 wide and 161
// high. Moving a corner must keep that extra pixel in mind.
QRect const kStripWindow(QPoint(225, 224), QPoint(782, 384));
QRect const kScreenWindow(QPoint(210, 500), QPoint(1275, 1343));
QRect const kLookBay(QPoint(1505, 487), QPoint(1894, 1368));
QPointF const kPadCentre(944, 334);

// Rounds to the nearest whole number and then limits it to a colour channel's range: 213.6 gives
// 214, 300 gives 255 and -4 gives 0.
int Clamp(float v) {
    return std::clamp(static_cast<int>(v + 0.5f), 0, 255);
}

QPainterPath BodyPath() {
    QPainterPath path;
    path.addRoundedRect(kBody, kBodyRadius, kBodyRadius);
    return path;
}

// Brushed aluminium: streaks that depend on the row only, so repeated
// columns join without a seam.
void PaintTopPlate(QImage& image) {
    // Rows above the body's top are not written here; the body's clip keeps them out of the
    // finished picture.
    for (int y = static_cast<int>(kBody.top()); y < kPlateBottom; ++y) {
        float const t = (y - kBody.top()) / (kPlateBottom - kBody.top());
        float const streak = (picture_noise::Value(0.5f, y * 0.9f, 11) - 0.5f) * 14.0f +
                             (picture_noise::Value(0.5f, y * 0.13f, 12) - 0.5f) * 10.0f;
        // The plate darkens from 214 at its top to about 180 at the seam, and the streak shifts a
        // whole row up or down. Noise values of 0.5 leave it unshifted.
        float const base = 214.0f - 34.0f * t + streak;
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // Unlike the streak, the grain also takes the column, so it varies along the row.
            float const grain = (picture_noise::Hash(x, y, 13) - 0.5f) * 5.0f;
            int const v = Clamp(base + grain);
            row[x] = qRgba(v, v, Clamp(base + grain + 3), 255);
        }
    }
}

// Pebbled leatherette: fine dark cells with soft highlights.
void PaintLeatherette(QImage& image) {
    // Starts on the row where the plate stops, so the two textures meet without a gap or an
    // overlap.
    for (int y = kPlateBottom; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            float const pebble = picture_noise::Value(x * 0.34f, y * 0.34f, 21);
            float const fine = picture_noise::Hash(x, y, 22);
            // Before the fine grain there are three levels: 45 where the pebble noise is above
            // 0.58, 29 where it is below 0.3, and 36 between.
            float const v = 36.0f + (pebble > 0.58f ? 9.0f : 0.0f) - (pebble < 0.3f ? 7.0f : 0.0f) +
                            (fine - 0.5f) * 6.0f;
            row[x] = qRgba(Clamp(v), Clamp(v), Clamp(v + 2), 255);
        }
    }
}

// Looks cut in because a pale copy is drawn 1.5 pixels lower, before the ink covers it. Dark ink
// gets the stronger copy: 2a2a2e has lightness 44 and takes alpha 110, while d8d8d4 has 214 and
// takes 40. The point is the left end of the text's baseline, not its top corner.
void EngravedText(QPainter& p, QPointF at, QString const& text, int pixels, QColor const& ink,
                  int spacing = 140, bool bold = true) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(bold);
    font.setPixelSize(pixels);
    font.setLetterSpacing(QFont::PercentageSpacing, spacing);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, ink.lightness() < 128 ? 110 : 40));
    p.drawText(at + QPointF(0, 1.5), text);
    p.setPen(ink);
    p.drawText(at, text);
}

// A dark bezel around a transparent opening.
void Opening(QPainter& p, QRectF const& window, qreal bezel, qreal radius) {
    // The bezel is filled as a solid plate over the window too; the hole is cut from it at the
    // end.
    QRectF const outer = window.adjusted(-bezel, -bezel, bezel, bezel);
    QPainterPath frame;
    frame.addRoundedRect(outer, radius, radius);
    p.fillPath(frame.translated(0, 3), QColor(0, 0, 0, 90));
    QLinearGradient gloss(outer.topLeft(), outer.bottomLeft());
    gloss.setColorAt(0, QColor(0x2a, 0x2a, 0x2e));
    gloss.setColorAt(0.5, QColor(0x12, 0x12, 0x14));
    gloss.setColorAt(1, QColor(0x1e, 0x1e, 0x22));
    p.fillPath(frame, gloss);
    p.setPen(QPen(QColor(0x8c, 0x8c, 0x90, 160), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    p.setPen(QPen(QColor(0, 0, 0, 200), 3));
    // A pen 3 wide, centred 1.5 outside the window, ends exactly at the window's edge, so the
    // erasing below takes none of it.
    p.drawRect(window.adjusted(-1.5, -1.5, 1.5, 1.5));
    // Painting a transparent colour in the normal mode would change nothing; Clear sets the
    // pixels' alpha to zero whatever lies there. The normal mode must come back afterwards, or
    // later drawing with the same painter would erase as well.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(window, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A ring pressed into the body around a round key.
void KeyRecess(QPainter& p, QPointF centre, qreal radius) {
    // The colour is flat out to 0.7 of the radius and lightens only beyond: for a radius of 40,
    // the outer 12 pixels form the visible ring.
    QRadialGradient well(centre, radius);
    well.setColorAt(0.7, QColor(0x18, 0x18, 0x1a));
    well.setColorAt(1.0, QColor(0x40, 0x40, 0x44));
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.5));
    p.setBrush(well);
    p.drawEllipse(centre, radius, radius);
}

void Screw(QPainter& p, QPointF centre) {
    // The gradient's centre sits 2 pixels up and left of the screw's own, which puts the highlight
    // there.
    QRadialGradient head(centre - QPointF(2, 2), 9);
    head.setColorAt(0, QColor(0xf0, 0xf0, 0xec));
    head.setColorAt(1, QColor(0x80, 0x80, 0x80));
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 1));
    p.setBrush(head);
    p.drawEllipse(centre, 8, 8);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    p.drawLine(centre + QPointF(-5, 0), centre + QPointF(5, 0));
    p.drawLine(centre + QPointF(0, -5), centre + QPointF(0, 5));
}

// The parts standing above the body's top edge: hot shoe, mode dial and
// shutter release, seen from behind.
void TopParts(QPainter& p) {
    // Hot shoe.
    QRectF const shoe(980, 86, 300, 26);
    // This pen also outlines the dial, collar, release and lugs below, as only the brush changes
    // between them. The shoe reaches row 112 and the dial and collar row 114, past the body's top
    // at 110, so the body drawn later hides their feet.
    p.setPen(QPen(QColor(0x10, 0x10, 0x12), 1.5));
    QLinearGradient metal(shoe.topLeft(), shoe.bottomLeft());
    metal.setColorAt(0, QColor(0x5a, 0x5a, 0x5e));
    metal.setColorAt(1, QColor(0x26, 0x26, 0x2a));
    p.setBrush(metal);
    p.drawRoundedRect(shoe, 4, 4);
    p.fillRect(QRectF(1000, 92, 260, 5), QColor(0x9a, 0x9a, 0x9e));
    // Mode dial with its knurled edge.
    QRectF const dial(1560, 52, 210, 62);
    QLinearGradient dialMetal(dial.topLeft(), dial.bottomLeft());
    dialMetal.setColorAt(0, QColor(0x3c, 0x3c, 0x40));
    dialMetal.setColorAt(1, QColor(0x18, 0x18, 0x1a));
    p.setBrush(dialMetal);
    p.drawRoundedRect(dial, 10, 10);
    // The ridges run from 1572 to 1757, inside the dial's edges at 1560 and 1770.
    for (int x = 1572; x < 1760; x += 7) {
        p.fillRect(QRectF(x, 58, 3, 50), QColor(0x6a, 0x6a, 0x6e));
    }
    // Shutter release on its collar.
    QRectF const collar(1820, 84, 120, 30);
    QLinearGradient silver(collar.topLeft(), collar.bottomLeft());
    silver.setColorAt(0, QColor(0xe8, 0xe8, 0xe4));
    silver.setColorAt(1, QColor(0x90, 0x90, 0x8c));
    p.setBrush(silver);
    p.drawRoundedRect(collar, 8, 8);
    QRectF const release(1850, 64, 60, 28);
    p.setBrush(QColor(0x22, 0x22, 0x24));
    p.drawRoundedRect(release, 12, 12);
    // Strap lugs on either side.
    for (qreal x : {12.0, 2070.0}) {
        // The collar's gradient ends at row 114, far above the lugs, so they take its last colour
        // evenly. Each lug reaches 4 pixels under the body's side, which covers that part later.
        p.setBrush(silver);
        p.drawRoundedRect(QRectF(x, 230, 18, 70), 6, 6);
    }
}

void Viewfinder(QPainter& p) {
    QRectF const cup(1292, 196, 300, 212);
    // The shadow is the cup's own shape 5 pixels lower; the cup painted over it leaves only the
    // lower rim showing.
    p.fillPath(
        [&] {
            QPainterPath shadow;
            shadow.addRoundedRect(cup.translated(0, 5), 46, 46);
            return shadow;
        }(),
        QColor(0, 0, 0, 100));
    QLinearGradient rubber(cup.topLeft(), cup.bottomLeft());
    rubber.setColorAt(0, QColor(0x30, 0x30, 0x33));
    rubber.setColorAt(1, QColor(0x14, 0x14, 0x16));
    p.setPen(QPen(QColor(0x08, 0x08, 0x0a), 2));
    p.setBrush(rubber);
    p.drawRoundedRect(cup, 46, 46);
    // Insetting the cup leaves a glass of 212 by 136, framed by rubber 44 wide at the sides and 38
    // above and below.
    QRectF const glass = cup.adjusted(44, 38, -44, -38);
    QLinearGradient dark(glass.topLeft(), glass.bottomRight());
    dark.setColorAt(0, QColor(0x22, 0x30, 0x44));
    dark.setColorAt(0.45, QColor(0x06, 0x08, 0x0c));
    dark.setColorAt(1, QColor(0x10, 0x16, 0x22));
    p.setPen(QPen(QColor(0x55, 0x55, 0x5a), 2));
    p.setBrush(dark);
    p.drawRoundedRect(glass, 18, 18);
    // A reflection across the eyepiece glass.
    QPainterPath glare;
    glare.moveTo(glass.left() + 20, glass.top() + 8);
    glare.lineTo(glass.left() + 80, glass.top() + 8);
    glare.lineTo(glass.left() + 40, glass.bottom() - 10);
    glare.lineTo(glass.left() + 14, glass.bottom() - 10);
    glare.closeSubpath();
    p.fillPath(glare, QColor(255, 255, 255, 26));
}

void FourWayControl(QPainter& p) {
    // The gradient's radius is 2 more than the disc's, so the edge comes close to the last colour
    // without reaching it.
    QRadialGradient ring(kPadCentre, 112);
    ring.setColorAt(0.0, QColor(0x2c, 0x2c, 0x30));
    ring.setColorAt(0.9, QColor(0x1a, 0x1a, 0x1d));
    ring.setColorAt(1.0, QColor(0x3c, 0x3c, 0x40));
    p.setPen(QPen(QColor(0xf4, 0xf4, 0xf0, 180), 2.5));
    p.setBrush(ring);
    p.drawEllipse(kPadCentre, 110, 110);
    p.setPen(QPen(QColor(0x6a, 0x6a, 0x70), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(kPadCentre, 96, 96);
    // Ticks between the four keys.
    for (int tick = 0; tick < 4; ++tick) {
        // The angles are 45, 135, 225 and 315 degrees, turned into radians for cos and sin. The
        // first tick starts about 56.6 right of and below the centre, since y grows downwards, and
        // all end at 94, inside the inner circle of radius 96.
        qreal const angle = (45 + 90 * tick) * M_PI / 180;
        p.drawLine(kPadCentre + QPointF(std::cos(angle), std::sin(angle)) * 80,
                   kPadCentre + QPointF(std::cos(angle), std::sin(angle)) * 94);
    }
}

void KeyColumn(QPainter& p) {
    // Fits between its neighbours: the screen's bezel ends at 1294 and the look bay's panel begins
    // at 1495, which leaves 6 and 5 pixels around 1300 to 1490.
    QRectF const column(1300, 466, 190, 882);
    QPainterPath panel;
    panel.addRoundedRect(column, 22, 22);
    p.fillPath(panel, QColor(0x19, 0x19, 0x1c));
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x60, 200), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(panel);
    p.setPen(QPen(QColor(0x5a, 0x5a, 0x60, 140), 1));
    p.drawLine(QPointF(1314, 760), QPointF(1476, 760));
}

void LookBay(QPainter& p) {
    // The panel reaches 10 pixels past the bay on each side. It is filled and not cut out, so the
    // bay stays opaque, unlike the windows made by Opening.
    QRectF const bay = QRectF(kLookBay).adjusted(-10, -10, 10, 10);
    QPainterPath path;
    path.addRoundedRect(bay, 20, 20);
    QLinearGradient deep(bay.topLeft(), bay.topRight());
    deep.setColorAt(0, QColor(0x10, 0x10, 0x12));
    deep.setColorAt(1, QColor(0x1c, 0x1c, 0x1f));
    p.fillPath(path, deep);
    p.setPen(QPen(QColor(0x6a, 0x6a, 0x70, 200), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void ThumbRest(QPainter& p) {
    QRectF const rest(1926, 470, 128, 860);
    QPainterPath path;
    path.addRoundedRect(rest, 40, 40);
    p.fillPath(path, QColor(0x1a, 0x1a, 0x1c));
    p.save();
    // The ribs are full-height rectangles, and without the clip they would stick out past the
    // rounded corners.
    p.setClipPath(path);
    for (qreal x = rest.left() + 8; x < rest.right() - 4; x += 10) {
        p.fillRect(QRectF(x, rest.top(), 4, rest.height()), QColor(0x2e, 0x2e, 0x32));
        p.fillRect(QRectF(x, rest.top(), 1, rest.height()), QColor(0x44, 0x44, 0x48));
    }
    // The clip must go before the outline is drawn, or the outer half of its pen would be cut
    // away.
    p.restore();
    p.setPen(QPen(QColor(0x08, 0x08, 0x0a), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

}  // namespace

QImage CameraBody() {
    QImage image = picture_shapes::Transparent(kWidth, kHeight);
    // Kept apart from the picture because the textures are written as plain rectangles; drawing
    // them through a clip gives the body its round corners. The 32-bit format matches the QRgb
    // values the two painters write.
    QImage surface(kWidth, kHeight, QImage::Format_ARGB32);
    PaintTopPlate(surface);
    PaintLeatherette(surface);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Goes before the body, which then covers the lower ends of these parts so that they seem to
    // rise from behind it.
    TopParts(p);
    QPainterPath const body = BodyPath();
    p.save();
    p.setClipPath(body);
    p.drawImage(0, 0, surface);
    // The seam between plate and leatherette.
    p.fillRect(QRectF(0, kPlateBottom - 3, kWidth, 3), QColor(0x0c, 0x0c, 0x0e));
    // This lighter line takes rows 447 and 448, just above the dark seam on rows 449 to 451. Both
    // are still under the clip, so they stop at the body's outline.
    p.fillRect(QRectF(0, kPlateBottom - 5, kWidth, 2), QColor(0x70, 0x70, 0x70, 160));
    p.restore();
    // The body's rim: light along the top, dark below.
    QLinearGradient rim(kBody.topLeft(), kBody.bottomLeft());
    rim.setColorAt(0, QColor(0xff, 0xff, 0xff, 200));
    rim.setColorAt(0.3, QColor(0x90, 0x90, 0x90, 140));
    rim.setColorAt(1, QColor(0x00, 0x00, 0x00, 220));
    // Drawn after the clip is lifted, since half of this 3-pixel pen falls outside the body's
    // path.
    p.setPen(QPen(QBrush(rim), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(QPen(QColor(0, 0, 0, 230), 1.5));
    p.drawRoundedRect(kBody.adjusted(-1.5, -1.5, 1.5, 1.5), kBodyRadius + 1, kBodyRadius + 1);

    for (QPointF screw : {QPointF(60, 150), QPointF(2040, 150)}) Screw(p, screw);
    EngravedText(p, QPointF(232, 196), QStringLiteral("VELMO"), 40, QColor(0x2a, 0x2a, 0x2e), 150);
    EngravedText(p, QPointF(232, 430), QStringLiteral("PHOTOS"), 16, QColor(0x3a, 0x3a, 0x3e));
    // Cuts through the plate painted earlier, so nothing drawn after it may cross this window or
    // it would no longer be clear.
    Opening(p, kStripWindow, 12, 10);
    FourWayControl(p);
    KeyRecess(p, QPointF(1168, 214), 40);
    EngravedText(p, QPointF(1143, 282), QStringLiteral("NEWS"), 14, QColor(0x3a, 0x3a, 0x3e));
    Viewfinder(p);
    KeyRecess(p, QPointF(1735, 347), 38);
    KeyRecess(p, QPointF(1835, 347), 38);
    KeyRecess(p, QPointF(1970, 347), 64);
    EngravedText(p, QPointF(1712, 412), QStringLiteral("HELP"), 14, QColor(0x3a, 0x3a, 0x3e));
    EngravedText(p, QPointF(1812, 412), QStringLiteral("SIZE"), 14, QColor(0x3a, 0x3a, 0x3e));
    EngravedText(p, QPointF(1950, 430), QStringLiteral("EXIT"), 14, QColor(0x3a, 0x3a, 0x3e));

    // With its bezel of 18 the frame ends at row 1362, which leaves room for the line of text
    // whose baseline is at 1398.
    Opening(p, kScreenWindow, 18, 20);
    EngravedText(p, QPointF(226, 1398), QStringLiteral("VELMO FILM CAMERA"), 16,
                 QColor(0x9a, 0x9a, 0x9e), 110, false);
    KeyColumn(p);
    LookBay(p);
    ThumbRest(p);
    return image;
}

QImage LookStripsBackdrop() {
    int const width = 389, height = 1059;
    QImage image = picture_shapes::Transparent(width, height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that the outline, 1.5 wide, is not cut off at the picture's edge.
    QRectF const panel(1, 1, width - 2, height - 2);
    QLinearGradient matte(panel.topLeft(), panel.topRight());
    matte.setColorAt(0, QColor(0x22, 0x22, 0x25));
    matte.setColorAt(1, QColor(0x1a, 0x1a, 0x1d));
    p.setPen(QPen(QColor(0x70, 0x70, 0x76), 1.5));
    p.setBrush(matte);
    p.drawRoundedRect(panel, 16, 16);

    struct Bay {
        char const* title;
        int top;
    };
    // Each top is the first row of a bay's window. The windows are 282 high, so FILM ends at 351
    // and the header of MOOD starts at 412 - 57 = 355.
    for (Bay const bay : {Bay{"FILM", 69}, Bay{"MOOD", 412}, Bay{"FRAME", 754}}) {
        int const header = bay.top - 57;
        // Recesses of the arrows and the switch.
        QRectF const arrows(18, header + 14, 82, 49);
        p.setPen(QPen(QColor(255, 255, 255, 50), 1));
        p.setBrush(QColor(0x12, 0x12, 0x14));
        p.drawRoundedRect(arrows, 22, 22);
        // This recess reaches 60.5 below the header's start and the arrows' reaches 63, while the
        // window begins at 57. The opening must therefore be drawn last, so that its bezel and
        // hole cut off their lower ends.
        KeyRecess(p, QPointF(329.5, header + 30.5), 30);
        // The title stands clear of the bezel, which rises 5 pixels above the strip.
        EngravedText(p, QPointF(116, header + 46), QString::fromLatin1(bay.title), 24,
                     QColor(0xd8, 0xd8, 0xd4), 160);
        // With the bezel of 5, the frame spans columns 9 to 389, right up to the picture's edge; a
        // wider window or bezel would be cut off there.
        Opening(p, QRectF(14, bay.top, 370, 282), 5, 6);
    }
    return image;
}
