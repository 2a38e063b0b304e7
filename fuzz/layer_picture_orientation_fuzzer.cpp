// Any bytes, as a layer picture's file, give its orientation without a
// fault: the walks over a JPEG's markers, a PNG's chunks and a GIF's blocks,
// the Exif and XMP found on the way, and the look for a wrapped packet
// anywhere in any other file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "NamelessInput.h"
#include "host/LayerPictureOrientation.h"
#include "platform/RegularFile.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static NamelessInput input("layer_picture_orientation_fuzzer");
    input.Hold(data, size);
    platform::RegularFile const file(input.Path());
    if (!file.IsOpen()) std::abort();
    LayerPictureOrientation(file);
    return 0;
}
