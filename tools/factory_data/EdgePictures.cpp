// Frames and edges: borders whose inner edge is irregular (peeled emulsion,
// burnt paper, a filed negative carrier) or cut (a scalloped print, a strip of
// film, a camera's viewfinder), transparent over the photo.
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "PictureNoise.h"
#include "PicturePainters.h"
#include "PictureShapes.h"

namespace picture_painters {

using picture_noise::Fractal;
using picture_noise::Hash;
using picture_shapes::EdgeDistance;
using picture_shapes::Mix;
using picture_shapes::SmoothStep;

namespace {

// Replaces the pixel without blending, checking or converting. The picture needs 32 bits per pixel
// with plain, not premultiplied, alpha, and x and y must lie inside it.
void SetPixel(QImage& picture, int x, int y, QColor const& color) {
    reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = color.rgba();
}

}  // namespace

QImage PeeledEdge() {
    QImage picture = picture_shapes::Transparent(kPictureWidth, kPictureHeight);
    QColor const paper(244, 239, 226), lifted(150, 138, 116), shadow(0, 0, 0, 70);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            // Coarse noise shapes the tear, while the grain below divides by 3 and so varies from
            // pixel to pixel.
            float const tear = Fractal(x / 70.0f, y / 70.0f, 4, 5);
            // Signed distance from the torn edge, negative on the paper. A tear of 0.5 puts the
            // edge at 6 + 60 * 0.25 = 21, so paper runs to 18.5, the lifted rim to 21 and the
            // shadow to 28. Squaring keeps the border mostly narrow with a few deep tongues.
            float const t =
                EdgeDistance(x, y, kPictureWidth, kPictureHeight) - (6.0f + 60.0f * tear * tear);
            float const grain = Fractal(x / 3.0f, y / 3.0f, 2, 6) - 0.5f;
            if (t < -2.5f) {
                SetPixel(picture, x, y, Mix(paper, paper.darker(112), grain + 0.5f));
            } else if (t < 0.0f) {
                SetPixel(picture, x, y, lifted);
            } else if (t < 7.0f) {
                QColor fade = shadow;
                // The shadow fades in a straight line from alpha 70 at the edge to nothing at 7
                // pixels; at 3.5 it is 35. Pixels farther in are left transparent.
                fade.setAlpha(static_cast<int>(70 * (1.0f - t / 7.0f)));
                SetPixel(picture, x, y, fade);
            }
        }
    }
    return picture;
}

QImage ScallopEdge() {
    QImage picture = picture_shapes::Transparent(kPictureWidth, kPictureHeight);
    QColor const paper(250, 247, 238), emboss(205, 200, 188);
    float const border = 34.0f, radius = 9.0f, period = 2.0f * radius;
    // Extra border depth along the edge, following a half circle. At 9 pixels u is 0 and the depth
    // 0; at 0 or 18 u is at its limit and the depth 9. The border therefore swings between 34 and
    // 43, with sharp points where two scallops meet.
    auto bump = [&](float along) {
        float const u = std::fmod(along, period) / period * 2.0f - 1.0f;  // -1..1 over one scallop
        // The max keeps a rounding error from putting a negative number under the root, which
        // would give NaN.
        return radius * (1.0f - std::sqrt(std::max(0.0f, 1.0f - u * u)));
    };
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            // Pixel distances to the nearest vertical and horizontal side. On a tie, along the
            // diagonals of the corners, the scallops follow x.
            int const fromSide = std::min(x, kPictureWidth - 1 - x),
                      fromEnd = std::min(y, kPictureHeight - 1 - y);
            // The nearer edge decides which way the scallops run.
            float const edge =
                fromSide < fromEnd ? border + bump(float(y)) : border + bump(float(x));
            float const t = EdgeDistance(x, y, kPictureWidth, kPictureHeight) - edge;
            float const fibre = Fractal(x / 2.5f, y / 2.5f, 2, 9);
            // The plain paper ends 1.5 pixels before the cut, which leaves a band 2 pixels wide
            // for the embossed line.
            if (t < -1.5f) {
                SetPixel(picture, x, y, Mix(paper, paper.darker(106), fibre));
            } else if (t < 0.5f) {
                SetPixel(picture, x, y, emboss);
            }
        }
    }
    return picture;
}

QImage BurntEdge() {
    QImage picture = picture_shapes::Transparent(kPictureWidth, kPictureHeight);
    QColor const charred(18, 11, 7), ember(70, 28, 8), flame(235, 135, 40);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            float const reach = Fractal(x / 90.0f, y / 90.0f, 5, 17);
            // As with the peeled edge, squared noise sets the depth: a reach of 0.5 burns 10 + 95
            // * 0.25 = 33.75 pixels deep. Negative values are charred paper.
            float const t =
                EdgeDistance(x, y, kPictureWidth, kPictureHeight) - (10.0f + 95.0f * reach * reach);
            float const ash = Fractal(x / 4.0f, y / 4.0f, 2, 18);
            if (t < 0.0f) {
                SetPixel(picture, x, y, Mix(charred, ember, ash * 0.6f));
            } else if (t < 28.0f) {
                float const s = t / 28.0f;
                // The root brings the flame colour in early, while the alpha falls quickly. At 7
                // pixels s is 0.25, the mix factor is already 0.5 and the alpha has dropped to
                // 160. The result is a glow that thins out over 28 pixels.
                QColor band = Mix(ember, flame, std::sqrt(s));
                band.setAlpha(static_cast<int>(255.0f * std::pow(1.0f - s, 1.6f)));
                SetPixel(picture, x, y, band);
            }
        }
    }
    return picture;
}

QImage NegativeCarrier() {
    QImage picture = picture_shapes::Transparent(kPictureWidth, kPictureHeight);
    QColor const base(196, 112, 58), black(8, 8, 8);
    float const filmBase = 22.0f, filed = 18.0f;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            float const d = EdgeDistance(x, y, kPictureWidth, kPictureHeight);
            float const rough = Fractal(x / 14.0f, y / 14.0f, 3, 29);
            // The film base ends in a straight line at 22, and only the black band's inner edge is
            // rough. Noise of 0 ends it at 31.9, 0.5 at 40 and 1 at 48.1.
            if (d < filmBase) {
                // The orange base of colour negative film beyond the exposed frame.
                SetPixel(picture, x, y, base.darker(100 + static_cast<int>(20 * rough)));
            } else if (d < filmBase + filed * (0.55f + 0.9f * rough)) {
                SetPixel(picture, x, y, black);
            }
        }
    }
    // Opened after the pixel loop, so the print lies on top of the orange strip. Digits and bars
    // stay above 17 pixels, inside the 22 of that strip.
    QPainter painter(&picture);
    QColor const print(60, 24, 8);
    for (int i = 0; i < 9; ++i) {
        qreal const x = 70 + i * 95;
        // The multipliers only scatter the digits; the pairs begin 31, 04, 77.
        picture_shapes::SegmentDigit(painter, (i * 7 + 3) % 10, QRectF(x, 5, 7, 12), print);
        picture_shapes::SegmentDigit(painter, (i * 3 + 1) % 10, QRectF(x + 10, 5, 7, 12), print);
        painter.fillRect(QRectF(x + 30, 8, 22, 5), print);
    }
    return picture;
}

QImage FilmCodeEdge() {
    // The window matches a photo shrunk to 84 % (8 % of each side is border).
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
    picture.fill(QColor(6, 6, 6));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const window(kPictureWidth * 0.08, kPictureHeight * 0.08, kPictureWidth * 0.84,
                        kPictureHeight * 0.84);
    // Source mode writes the transparent colour itself and so cuts the window out of the opaque
    // black. With normal blending, painting transparency would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    QPainterPath frame;
    frame.addRoundedRect(window, 6, 6);
    painter.fillPath(frame, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Sprocket holes: light shows through them.
    qreal const holeW = kPictureWidth * 0.022, holeH = kPictureHeight * 0.034,
                pitch = kPictureWidth * 0.05;
    // All measures are shares of the picture, so there are always 20 holes per row, from 0.02 to
    // 0.97 of the width. The second row mirrors the first, with the same margin to the bottom.
    for (qreal x = pitch * 0.4; x < kPictureWidth; x += pitch) {
        for (qreal y : {kPictureHeight * 0.012, kPictureHeight * 0.988 - holeH}) {
            QPainterPath hole;
            hole.addRoundedRect(QRectF(x, y, holeW, holeH), 3, 3);
            painter.fillPath(hole, QColor(238, 236, 226));
        }
    }
    // Edge print between the holes and the picture: frame numbers, arrows and a code.
    QColor const ink(236, 168, 62);
    // The holes end at 0.046 of the height and the window begins at 0.08. Digits 13 pixels high
    // starting at 0.052 fit between them only if the picture is at least 465 high.
    qreal const printY = kPictureHeight * 0.052;
    for (int i = 0; i < 4; ++i) {
        qreal const x = kPictureWidth * (0.1 + 0.22 * i);
        // Integer division changes the first digit every second time, so the numbers read 24, 25,
        // 36, 37.
        picture_shapes::SegmentDigit(painter, 2 + i / 2, QRectF(x, printY, 8, 13), ink);
        picture_shapes::SegmentDigit(painter, (4 + i) % 10, QRectF(x + 11, printY, 8, 13), ink);
        QPolygonF arrow;
        arrow << QPointF(x + 24, printY) << QPointF(x + 34, printY + 6.5)
              << QPointF(x + 24, printY + 13);
        painter.setBrush(ink);
        painter.setPen(Qt::NoPen);
        painter.drawPolygon(arrow);
        for (int bar = 0; bar < 12; ++bar) {
            // The bars start 5 pixels apart and are at most 3 wide, so a gap of at least 2 always
            // separates them.
            qreal const w = Hash(i, bar, 41) < 0.5f ? 1.5 : 3.0;
            painter.fillRect(QRectF(x + 48 + bar * 5, printY + 2, w, 9), ink);
        }
    }
    // Mirrors the upper print: the digits end at 0.948 of the height, just above the lower holes,
    // which begin at 0.954.
    qreal const bottomY = kPictureHeight * 0.948 - 13;
    for (int i = 0; i < 3; ++i) {
        qreal const x = kPictureWidth * (0.2 + 0.28 * i);
        for (int k = 0; k < 4; ++k) {
            // The three codes come out as 1470, 6925 and 1470.
            picture_shapes::SegmentDigit(painter, (i * 5 + k * 3 + 1) % 10,
                                         QRectF(x + k * 11, bottomY, 8, 13), ink);
        }
    }
    return picture;
}

QImage Viewfinder() {
    QImage picture = picture_shapes::Transparent(kPictureWidth, kPictureHeight);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF const window(kPictureWidth * 0.05, kPictureHeight * 0.06, kPictureWidth * 0.9,
                        kPictureHeight * 0.8);
    QPainterPath outside;
    outside.addRect(picture.rect());
    QPainterPath inside;
    inside.addRoundedRect(window, 22, 22);
    // Only the area around the window is filled, so the window keeps its transparency and needs no
    // cutting out.
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 215));
    // Framing marks.
    QPen mark(QColor(255, 255, 255, 220), 3);
    painter.setPen(mark);
    qreal const inset = kPictureWidth * 0.1, arm = kPictureWidth * 0.07;
    // This rectangle and the window share their centre, at half the width and 0.46 of the height,
    // so the cross drawn below sits in the middle of the marks.
    QRectF const marks(inset, kPictureHeight * 0.13, kPictureWidth - 2 * inset,
                       kPictureHeight * 0.66);
    for (QPointF const corner :
         {marks.topLeft(), marks.topRight(), marks.bottomLeft(), marks.bottomRight()}) {
        // The signs point from each corner towards the middle, so the arms always run inwards.
        qreal const sx = corner.x() < kPictureWidth / 2 ? 1 : -1,
                    sy = corner.y() < kPictureHeight / 2 ? 1 : -1;
        painter.drawLine(corner, corner + QPointF(sx * arm, 0));
        painter.drawLine(corner, corner + QPointF(0, sy * arm * 0.8));
    }
    QPointF const centre = window.center();
    painter.setPen(QPen(QColor(255, 255, 255, 190), 2));
    // The painter still has its default empty brush here, so the circle stays open. The brush for
    // the readout is set only afterwards.
    painter.drawEllipse(centre, kPictureHeight * 0.05, kPictureHeight * 0.05);
    painter.drawLine(centre - QPointF(kPictureHeight * 0.02, 0),
                     centre + QPointF(kPictureHeight * 0.02, 0));
    painter.drawLine(centre - QPointF(0, kPictureHeight * 0.02),
                     centre + QPointF(0, kPictureHeight * 0.02));
    // The exposure readout below the picture.
    QColor const led(120, 250, 130);
    qreal const y = kPictureHeight * 0.895, h = kPictureHeight * 0.06, w = h * 0.55;
    // A negative entry is a blank: nothing is drawn and the position moves on by 1.6 digit widths
    // instead of 1.4. The readout shows 125, 8 and 36.
    int const digits[] = {1, 2, 5, -1, 8, -1, 3, 6};
    qreal x = kPictureWidth * 0.3;
    for (int digit : digits) {
        if (digit >= 0) picture_shapes::SegmentDigit(painter, digit, QRectF(x, y, w, h), led);
        x += digit >= 0 ? w * 1.4 : w * 1.6;
    }
    painter.setBrush(led);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(kPictureWidth * 0.7, y + h / 2), h * 0.25, h * 0.25);
    return picture;
}

QImage DustAndHairs() {
    // The size is fixed here, unlike the other pictures, so the speck radii and hair lengths below
    // are pixels of this 1200 by 800 picture.
    int const w = 1200, h = 800;
    QImage picture = picture_shapes::Transparent(w, h);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Dust on a negative prints white; dirt on the print is dark.
    for (int i = 0; i < 420; ++i) {
        // The second argument of Hash picks the property and the third the series: 51 for dust, 53
        // for hairs, 59 for scratches. A new property needs a number of its own, or it will follow
        // an existing one.
        QPointF const at(Hash(i, 0, 51) * w, Hash(i, 1, 51) * h);
        // The cube favours small specks: a hash of 0.5 gives a radius of 0.925, and only values
        // near 1 come close to 3.2.
        qreal const r = 0.6 + 2.6 * std::pow(Hash(i, 2, 51), 3.0f);
        bool const dark = Hash(i, 3, 51) < 0.15f;
        painter.setBrush(dark ? QColor(25, 22, 20, 200) : QColor(255, 255, 250, 225));
        painter.drawEllipse(at, r * (0.7 + 0.6 * Hash(i, 4, 51)), r);
    }
    for (int i = 0; i < 14; ++i) {
        QPointF p(Hash(i, 0, 53) * w, Hash(i, 1, 53) * h);
        QPainterPath hair(p);
        qreal angle = Hash(i, 2, 53) * 6.2832;
        for (int step = 0; step < 6; ++step) {
            // The turn adds to the previous direction, so the hair curls instead of zigzagging.
            // Counting from 10 keeps these values apart from 0 to 3, which the hair uses for
            // position, first angle and colour.
            angle += (Hash(i, 10 + step, 53) - 0.5) * 1.6;
            QPointF const next = p + QPointF(std::cos(angle), std::sin(angle)) * 14.0;
            // The control point is the middle of the step moved by (3, -3), which bows each piece
            // of 14 pixels.
            hair.quadTo(p + (next - p) * 0.5 + QPointF(3, -3), next);
            p = next;
        }
        bool const dark = Hash(i, 3, 53) < 0.5f;
        // The dust loop leaves a brush set, and with it the open hair would be filled like a
        // closed shape.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(dark ? QColor(20, 18, 16, 210) : QColor(255, 255, 250, 210), 1.4));
        painter.drawPath(hair);
    }
    for (int i = 0; i < 5; ++i) {
        qreal const x = Hash(i, 0, 59) * w;
        painter.setPen(QPen(QColor(255, 255, 255, 120), 1.0));
        // A scratch starts in the upper 30 % and ends in the lower 30 % for hashes from 0 to 1,
        // drifting at most 10 pixels sideways.
        painter.drawLine(QPointF(x, Hash(i, 1, 59) * h * 0.3),
                         QPointF(x + (Hash(i, 2, 59) - 0.5) * 20, h - Hash(i, 3, 59) * h * 0.3));
    }
    return picture;
}

}  // namespace picture_painters
