#pragma once

#include <vector>

#include "framework/RenderParameters.h"
#include "imaging/IntRect.h"

// The block side of a film render: base plus up to 2000 pixels as the "Favor
// Speed Factor" preference (0..100) asks; a negative preference adds nothing.
int FilmBlockSide(int base, int speedFavor);

// The area cut into square blocks of that side.
std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base, int speedFavor);

// Whether the render's look reads so far around its pixels that the working
// images of `blocks` would together cover more than kWorkAtMost times the
// whole area's: every block works out again the margin it reads, as pieces
// of a block do where a block is cut by its memory. The render's look is
// made here.
template <class T>
bool FarReadingBlocks(std::vector<IntRect> const& blocks, IntRect const& area,
                      RenderRecord<T> const& record);
