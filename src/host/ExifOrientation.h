#pragma once

#include <QByteArray>

// Sets the Orientation tag of a TIFF-structured Exif block, when the block
// has one, so that a turned photo does not carry its camera's orientation.
// Damaged blocks are left as they are.
void SetExifOrientation(QByteArray& exif, int orientation);
