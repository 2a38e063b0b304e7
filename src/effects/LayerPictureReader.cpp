/*
 * Holds the installed decoder's function pointer in an atomic, so threads can load it while
 * another stores it.
 */
#include "effects/LayerPictureReader.h"

#include <atomic>

namespace {
std::atomic<LayerPictureReader> installedReader{nullptr};
}  // namespace

void SetLayerPictureReader(LayerPictureReader reader) {
    installedReader.store(reader);
}

LayerPictureReader InstalledLayerPictureReader() {
    return installedReader.load();
}
