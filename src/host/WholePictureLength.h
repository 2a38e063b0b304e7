#pragma once

#include "platform/RegularFile.h"

// Whether a picture Qt decodes whole holds every byte its header and blocks
// tell of. Qt's readers of BMP, GIF and of the JPEGs it decodes itself (CMYK)
// hand back a file that ends early as a whole picture, its missing rows
// black or gray; their other readers fail on such a file themselves, and so
// does any other kind here. A BMP is measured by its rows (an RLE one walked
// to its end), a GIF by the blocks up to the end of its first image's data,
// a JPEG by its markers up to the end of its image; each is read forward in
// pieces, once at most.
bool HoldsEveryByteItsHeaderTells(platform::RegularFile const& file);
