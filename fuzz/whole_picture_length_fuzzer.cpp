// Any bytes, as a picture Qt decodes whole, are measured against what their
// header and blocks tell without a fault: a BMP's rows (an RLE one walked to
// its end) and a GIF's blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "NamelessInput.h"
#include "host/WholePictureLength.h"
#include "platform/RegularFile.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static NamelessInput input("whole_picture_length_fuzzer");
    input.Hold(data, size);
    platform::RegularFile const file(input.Path());
    if (!file.IsOpen()) std::abort();
    HoldsEveryByteItsHeaderTells(file);
    return 0;
}
