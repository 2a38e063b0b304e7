#pragma once

#include <QRgb>
#include <optional>

// The colour an XPM file names by a word (lower case, spaces removed), as
// Qt's XPM reader knows the word: X's colour names, which are not those
// QColor knows (gray50, navajowhite3). Its alpha is 0; none for a word
// that names no colour.
std::optional<QRgb> XpmNamedColour(char const* name);
