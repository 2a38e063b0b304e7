#pragma once

#include <vector>

#include "imaging/IntRect.h"

// The block side of a film render: base plus up to 2000 pixels as the "Favor
// Speed Factor" preference (0..100) asks; a negative preference adds nothing.
int FilmBlockSide(int base, int speedFavor);

// The area cut into square blocks of that side.
std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base, int speedFavor);
