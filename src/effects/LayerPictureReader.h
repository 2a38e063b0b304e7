#pragma once

#include <QString>
#include <memory>

#include "imaging/Image.h"

// Decodes a layer picture file into a new 8-bit gray or RGB image, with alpha
// when the picture has it, turned upright: 0 on success, -1 when the file is
// no picture it can read (picture is then not to be used). Called from many
// render threads at once.
using LayerPictureReader = int (*)(std::shared_ptr<Image<unsigned char>>& picture,
                                   QString const& path);

// Layer pictures are files of the kind photos are, so their decoder is the
// host's: the program installs it at start, before any render. Until a reader
// is installed every picture reads as unreadable.
void SetLayerPictureReader(LayerPictureReader reader);
LayerPictureReader InstalledLayerPictureReader();
