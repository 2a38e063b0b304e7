/*
 * Computes the bar in whole pixels, cutting off fractions: a view of 1000 by 600 gives a bar at
 * (400, 540), 200 by 12, with radius 3.
 */
#include "preview/ProgressBarGeometry.h"

ProgressBarGeometry::ProgressBarGeometry(QSize viewSize) {
    int const w = viewSize.width();
    int const h = viewSize.height();
    int thickness = static_cast<int>(0.02 * h);
    // At thickness 2 the radius becomes 0, leaving square corners.
    if (thickness < 3) thickness = 2;
    bar = QRect(static_cast<int>(0.4 * w), static_cast<int>(0.9 * h), static_cast<int>(0.2 * w),
                thickness);
    radius = static_cast<int>(0.33 * thickness);
}

// Insets the bar by the radius on all sides and scales only the width, so the fill grows from the
// left.
QRectF ProgressBarGeometry::Inner(double progress) const {
    return QRectF(bar.left() + radius, bar.top() + radius,
                  static_cast<int>((bar.width() - 2 * radius) * progress),
                  bar.height() - 2 * radius);
}
