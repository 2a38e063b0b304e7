#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>

// What the preview paints under the transparent parts of a photo, as the
// preferences choose it: a checkerboard, black, gray, white or a custom
// colour; any unknown choice gives the surround gray.
QBrush PreviewMatteBrush();

// A 2s x 2s tile: first at the top-left and bottom-right s x s squares,
// second at the other two.
QImage CheckerboardTile(int size, QColor const& first, QColor const& second);

// The gray around the photo.
inline QColor const kPreviewSurround(191, 191, 191);
