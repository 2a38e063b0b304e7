#pragma once

#include <QtGlobal>

// The most bytes the body of one JPEG marker holds: its two-byte length
// counts itself.
inline constexpr qsizetype kJpegMaxMarkerBody = 65533;
