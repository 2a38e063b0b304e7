#pragma once

#include "platform/RegularFile.h"

// Whether a picture Qt decodes whole holds every byte its header and blocks
// tell of. Qt's reader of GIF hands back a file that ends early as a whole
// picture, its missing rows black; its other readers fail on such a file
// themselves, and so does any other kind here. A GIF is measured by the
// blocks up to the end of its first image's data, an icon or cursor file by
// its first image's bytes and, where that is a PNG, by its chunks, whose
// lengths Qt's libpng sets memory aside for before it reads them; each is
// read forward in pieces, once at most. (BMP files are the project's own
// decoder's, which tells such a file damaged itself.)
bool HoldsEveryByteItsHeaderTells(platform::RegularFile const& file);
