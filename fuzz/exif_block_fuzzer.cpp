// Any bytes given as a photo's Exif block are read, turned and fitted to new
// pixels without a fault, and what comes out reads again.
#include <cstddef>
#include <cstdint>

#include "host/ExifBlock.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    QByteArray const block =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), static_cast<qsizetype>(size));
    LinksOf(block);
    IsBigEndianExif(block);
    QByteArray const turned = TurnedExif(block, 6);
    QByteArray const fitted = ExifForPixels(turned, 1, 640, 480);
    LinksOf(fitted);
    ExifOfTiff(block);
    return 0;
}
