#pragma once

#include <QImage>

// The camera seen from the back, 2100 x 1450 with alpha: a brushed metal top
// plate with the photo strip's window, the four-way control, the news lamp
// and the viewfinder; a leatherette body with the screen's opening, the key
// column, the look-strip bay and the thumb rest. The openings are
// transparent. The columns 531..745 and rows 819..1044 are repeated when the
// window is wider or taller than the picture, so nothing but straight,
// uniform surface crosses them.
QImage CameraBody();

// The look strips' backdrop, 389 x 1059 with alpha: three bays with a
// transparent window each, their titles and the recesses of their buttons.
QImage LookStripsBackdrop();
