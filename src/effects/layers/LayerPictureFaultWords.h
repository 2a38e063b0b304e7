#pragma once

#include <QString>

#include "effects/layers/LayerPictureFolder.h"

// What the user is told of a layer whose picture cannot be drawn, by why:
// one table for the box before a batch (which names the photo) and for the
// layer a window switches off. `product` names the program, whose data
// folders a refused name lies outside of.

// One line of the box that names what a batch leaves out.
QString LeftOutLayerLine(QString const& photo, QString const& fileName, LayerPictureFault fault,
                         QString const& product);
// The words for a layer switched off.
QString SwitchedOffLayerText(QString const& fileName, LayerPictureFault fault,
                             QString const& product);
