#include "effects/layers/LayerPictureChanges.h"

#include <QCoreApplication>

LayerPictureChanges& LayerPictureChanges::Shared() {
    // Never destroyed: render threads may still tell as the program ends.
    // Made on whichever thread asks first, perhaps a pool thread that ends;
    // it lives on the application's.
    static auto* const changes = [] {
        auto* const made = new LayerPictureChanges;
        if (QCoreApplication* const application = QCoreApplication::instance()) {
            made->moveToThread(application->thread());
        }
        return made;
    }();
    return *changes;
}
