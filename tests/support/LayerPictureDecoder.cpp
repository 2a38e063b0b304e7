// Linked into the test programs that render layer pictures: the host's
// decoder is installed before any test runs, as the program installs it at
// start.
#include "effects/LayerPictureReader.h"
#include "host/ImageIO.h"

namespace {

struct InstallLayerPictureReader {
    InstallLayerPictureReader() { SetLayerPictureReader(&ImageIO::ReadByteImage); }
} const installed;

}  // namespace
