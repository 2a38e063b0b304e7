#pragma once

#include <QString>

#include "host/ImageIOException.h"

// What a photo whose colours are not taken is, in a person's words ("a CMYK
// photo, as made for printing, not an RGB colour one."): the same whether it
// is refused as it is named or found out as it is opened. Empty for RGB.
QString PhotoColoursText(PhotoColours colours);
