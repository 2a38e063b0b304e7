#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

// Small drawing helpers the painters share.
namespace picture_shapes {

// Distance in pixels from (x, y) to the nearest edge of a w x h picture.
float EdgeDistance(int x, int y, int w, int h);
// 0 below edge0, 1 above edge1, a smooth step between.
float SmoothStep(float edge0, float edge1, float v);
// a + (b - a) t per channel, alpha included.
QColor Mix(QColor const& a, QColor const& b, float t);
// A seven-segment digit in the rectangle (x, y, w, h), as film edges and
// camera readouts print them; segments as filled rectangles.
void SegmentDigit(QPainter& painter, int digit, QRectF const& box, QColor const& color);
// A transparent picture, ready to paint on.
QImage Transparent(int w, int h);

}  // namespace picture_shapes
