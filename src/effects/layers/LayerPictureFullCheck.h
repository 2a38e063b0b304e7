#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "effects/layers/LayerPictureFolder.h"

// The full check of a layer's picture (LayerPictureFullFaultOf), which
// decodes it, run off the window's thread on Qt's global thread pool: its
// answer comes to `done` on the thread of the application object once it
// ends, unless `context` is gone by then. The window answers meanwhile.
void CheckLayerPictureFully(QObject* context, QString const& baseFolder, QString const& fileName,
                            std::function<void(LayerPictureFault)> done);
