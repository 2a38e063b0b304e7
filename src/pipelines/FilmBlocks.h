#pragma once

#include <vector>

#include "framework/RenderParameters.h"
#include "imaging/IntRect.h"

// The block side of a film render: base plus up to 2000 pixels as the "Favor
// Speed Factor" preference (0..100) asks; a negative preference adds nothing.
int FilmBlockSide(int base, int speedFavor);

// The area cut into square blocks of that side.
std::vector<IntRect> DivideIntoFilmBlocks(IntRect const& area, int base, int speedFavor);

// The blocks of the film render the record describes: those of
// DivideIntoFilmBlocks, but one block where the render's look reads so far
// around its pixels that the blocks' working images would together cover
// more than kWorkAtMost times the whole area's, as cutting a block into
// pieces stops there too. The render's look is made here.
template <class T>
std::vector<IntRect> FilmRenderBlocks(IntRect const& area, int base, RenderRecord<T> const& record);
