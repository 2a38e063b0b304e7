#pragma once

#include "platform/RegularFile.h"

// Whether a picture Qt decodes whole holds every byte its header and blocks
// tell of. Qt's reader of GIF hands back a file that ends early as a whole
// picture, its missing rows black; its other readers fail on such a file
// themselves, and so does any other kind here. A GIF is measured by the
// blocks up to the end of its first image's data, read forward in pieces,
// once at most. (BMP files and icons are the project's own decoders', which
// tell such a file damaged themselves.)
bool HoldsEveryByteItsHeaderTells(platform::RegularFile const& file);
