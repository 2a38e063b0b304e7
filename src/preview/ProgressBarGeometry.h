#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>

// Where the preview's progress bar lies in a view of the given outer size:
// a rounded bar a fifth of the view wide, centred, at 90 % of its height.
struct ProgressBarGeometry {
    explicit ProgressBarGeometry(QSize viewSize);

    // The gray fill inside the bar for a fraction 0..1 done.
    QRectF Inner(double progress) const;

    QRect bar;
    int radius = 0;
};
