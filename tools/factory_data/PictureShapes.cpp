/*
 * Stateless helpers for pixel loops and QPainter drawing: distance and ramp functions, a colour
 * blend, a digit built from rectangles and a cleared canvas.
 */
#include "PictureShapes.h"

#include <algorithm>

namespace picture_shapes {

float EdgeDistance(int x, int y, int w, int h) {
    // The last column and row count as edge too: with w = 900, x = 899 gives 0.
    return static_cast<float>(std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y)));
}

float SmoothStep(float edge0, float edge1, float v) {
    // The two edges must differ, or this divides by zero.
    float const t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

QColor Mix(QColor const& a, QColor const& b, float t) {
    // The cast truncates, so adding 0.5 rounds to the nearest level.
    auto channel = [t](int p, int q) { return static_cast<int>(p + (q - p) * t + 0.5f); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

void SegmentDigit(QPainter& painter, int digit, QRectF const& box, QColor const& color) {
    // Segments a (top), b, c (right), d (bottom), e, f (left), g (middle).
    static int const lit[10] = {0b1111110, 0b0110000, 0b1101101, 0b1111001, 0b0110011,
                                0b1011011, 0b1011111, 0b1110000, 0b1111111, 0b1111011};
    qreal const t = box.width() * 0.2, x = box.x(), y = box.y(), w = box.width(), h = box.height(),
                half = h / 2;
    QRectF const segments[7] = {{x, y, w, t},
                                {x + w - t, y, t, half},
                                {x + w - t, y + half, t, half},
                                {x, y + h - t, w, t},
                                {x, y + half, t, half},
                                {x, y, t, half},
                                {x, y + half - t / 2, w, t}};
    // Wraps any integer into 0 to 9, negative ones included: -1 shows as 9.
    int const bits = lit[((digit % 10) + 10) % 10];
    for (int s = 0; s < 7; ++s) {
        // The highest of the seven bits is segment a. Digit 1, 0b0110000, lights entries 1 and 2,
        // the two right-hand bars.
        if (bits & (1 << (6 - s))) painter.fillRect(segments[s], color);
    }
}

QImage Transparent(int w, int h) {
    QImage picture(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is blended
    // onto it.
    picture.fill(Qt::transparent);
    return picture;
}

}  // namespace picture_shapes
