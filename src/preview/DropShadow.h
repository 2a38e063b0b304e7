#pragma once

#include <QImage>

class QPainter;

// The soft shadow around the preview's photo: fourteen gray lines along each
// edge, darkest next to the photo, and a rounded picture at each corner.
class DropShadow {
public:
    // Loads the bottom-right corner picture and mirrors it for the others.
    DropShadow();

    // The photo's rectangle in the painter's pixels. Small photos get a
    // fainter shadow; tiny ones none. Leaves clipping off and opacity 1.
    void Draw(QPainter* painter, int x, int y, int w, int h) const;

private:
    QImage topLeft;
    QImage topRight;
    QImage bottomLeft;
    QImage bottomRight;
};
