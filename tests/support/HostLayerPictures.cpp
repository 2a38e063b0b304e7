#include "pipelines/HostLayerPictureDecoder.h"

namespace {

// Test programs that draw layers without registering the film looks read
// their pictures as the program does.
struct Installed {
    Installed() { InstallHostLayerPictureDecoder(); }
} const installed;

}  // namespace
