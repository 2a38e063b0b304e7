// Any bytes given to the TIFF reader end in pixels or an ImageIOException.
#include <cstddef>
#include <cstdint>

#include "host/ImageIOException.h"
#include "host/TiffCodec.h"
#include "host/Translate.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    try {
        DecodedPhoto const photo = DecodeTiff(QByteArray::fromRawData(
            reinterpret_cast<char const*>(data), static_cast<qsizetype>(size)));
        TurnedUpright(*photo.pixels, 6);
    } catch (ImageIOException const&) {
    }
    return 0;
}
