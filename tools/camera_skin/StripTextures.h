#pragma once

#include <QList>

#include "CameraKeys.h"

// The batch strip's textures: its tiled background, the clear and the
// selected thumbnail bases, and the camera doodle shown until a thumbnail is
// rendered ("icons/...").
QList<NamedPicture> StripTextures();
