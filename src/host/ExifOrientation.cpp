/*
 * Overwrites the orientation value of a TIFF-structured block in place, so its size and offsets
 * stay as they were. The byte-order mark decides how numbers are read and written, the offset at
 * byte 4 leads to the first directory, and its entries are searched until one fits.
 */
#include "host/ExifOrientation.h"

#include <cstdint>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr qsizetype kEntryBytes = 12;

class ByteOrder {
public:
    explicit ByteOrder(bool bigEndian) : big(bigEndian) {}

    std::uint32_t Read(QByteArray const& bytes, qsizetype at, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint32_t const byte = static_cast<std::uint8_t>(bytes[at + i]);
            value |= byte << (8 * (big ? size - 1 - i : i));
        }
        return value;
    }
    void WriteShort(QByteArray& bytes, qsizetype at, std::uint16_t value) const {
        bytes[at + (big ? 1 : 0)] = static_cast<char>(value & 0xff);
        bytes[at + (big ? 0 : 1)] = static_cast<char>(value >> 8);
    }

private:
    bool big;
};

}  // namespace

void SetExifOrientation(QByteArray& exif, int orientation) {
    if (orientation < 1 || orientation > 8 || exif.size() < 8) return;
    // The length is given because the mark holds a zero byte, which would end a plain C string.
    bool const big = exif.startsWith(QByteArray("MM\0*", 4));
    if (!big && !exif.startsWith(QByteArray("II*\0", 4))) return;
    ByteOrder const order(big);
    qsizetype const directory = order.Read(exif, 4, 4);
    if (directory > exif.size() - 2) return;
    qsizetype const entries = order.Read(exif, directory, 2);
    for (qsizetype i = 0; i < entries; ++i) {
        qsizetype const entry = directory + 2 + i * kEntryBytes;
        // The entry count comes from the block and may claim more than it holds, so each entry is
        // checked before it is read.
        if (entry > exif.size() - kEntryBytes) return;
        if (order.Read(exif, entry, 2) == kOrientationTag &&
            order.Read(exif, entry + 2, 2) == kShortType && order.Read(exif, entry + 4, 4) == 1) {
            // A single short fills the first two of the four value bytes: 6 is stored as 00 06 in
            // an MM block, 06 00 in an II block.
            order.WriteShort(exif, entry + 8, static_cast<std::uint16_t>(orientation));
            return;
        }
    }
}
