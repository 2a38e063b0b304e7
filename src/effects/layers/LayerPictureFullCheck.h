#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "effects/layers/LayerPictureFolder.h"

// A layer's picture, by the folder its list reads from and its name.
struct NamedLayerPicture {
    QString baseFolder;
    QString fileName;
    bool operator==(NamedLayerPicture const&) const = default;
};

// The full checks of layer pictures (LayerPictureFullFaultOf, which decodes
// each), run side by side on the executor's threads, off the window's
// thread. The faults come in the order of the pictures.

// Calls `done` with them on the thread of context, where this is called,
// once every check has ended, unless context is gone by then (a check that
// waits for memory then ends). The window answers meanwhile.
void CheckLayerPicturesFully(QObject* context, std::vector<NamedLayerPicture> pictures,
                             std::function<void(std::vector<LayerPictureFault> const&)> done);
void CheckLayerPictureFully(QObject* context, QString const& baseFolder, QString const& fileName,
                            std::function<void(LayerPictureFault)> done);

// Waits for them while the calling thread's events go on, its user input held
// back: the window paints but takes no input. Where the pool could start no
// thread for them, the calling thread runs them itself.
std::vector<LayerPictureFault> LayerPictureFullFaults(
    std::vector<NamedLayerPicture> const& pictures);
