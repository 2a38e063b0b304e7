#pragma once

#include <QtGlobal>
#include <functional>
#include <span>

#include "host/BmpLayout.h"

namespace platform {
class ForwardReader;
}

// The palette indices of an RLE4 or RLE8 BMP, decoded as Qt's reader places
// them: rows in the order stored, a run past its row's end cut there, a
// move (delta) held to the last column and the last row. Pixels the codes
// never reach keep the index they had.

// Decodes the codes from layout.start on into `indices`, width x height of
// them, row after row as stored. False where the bytes run out before the
// end of the bitmap, or the end of its last row, is reached: such a file is
// damaged however much of it Qt would show. `read` hears, a piece of the
// file at a time, how far the codes have been read, 0 to 1; what it throws
// leaves here.
bool DecodeBmpRle(platform::ForwardReader& bytes, BmpLayout const& layout,
                  std::span<unsigned char> indices,
                  std::function<void(double read)> const& read = {});
