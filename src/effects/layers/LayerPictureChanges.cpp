#include "effects/layers/LayerPictureChanges.h"

LayerPictureChanges& LayerPictureChanges::Shared() {
    // Never destroyed: render threads may still tell as the program ends.
    static auto* const changes = new LayerPictureChanges;
    return *changes;
}
