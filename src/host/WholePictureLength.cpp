#include "host/WholePictureLength.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "host/GifBlocks.h"
#include "platform/ForwardReader.h"

namespace {

using platform::ForwardReader;

// A number of two or four bytes, least significant first (icons).
std::optional<quint32> LittleEndian(ForwardReader& bytes, qint64 offset, int count) {
    std::span<unsigned char const> const held = bytes.At(offset, count);
    if (held.size() < std::size_t(count)) return std::nullopt;
    quint32 value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | held[std::size_t(i)];
    return value;
}

// Qt decodes the first image of a GIF: its data must end within the file.
bool GifHoldsItsFirstImage(ForwardReader& bytes) {
    std::optional<unsigned char> const screen = bytes.Byte(10);
    if (!screen) return false;
    qint64 at = 13 + GifTableBytes(*screen);
    for (;;) {
        std::optional<unsigned char> const block = bytes.Byte(at);
        if (!block) return false;
        if (*block == 0x21) {
            std::optional<qint64> const after = AfterGifSubBlocks(bytes, at + 2);
            if (!after) return false;
            at = *after;
        } else if (*block == 0x2C) {
            std::optional<unsigned char> const image = bytes.Byte(at + 9);
            if (!image) return false;
            // The descriptor, its colour table and the code size.
            return AfterGifSubBlocks(bytes, at + 10 + GifTableBytes(*image) + 1).has_value();
        } else {
            // The trailer, or a block Qt's reader judges itself.
            return true;
        }
    }
}

// A number of four bytes, most significant first (PNG).
std::optional<quint32> BigEndianFour(ForwardReader& bytes, qint64 offset) {
    std::span<unsigned char const> const held = bytes.At(offset, 4);
    if (held.size() < 4) return std::nullopt;
    return quint32(held[0]) << 24 | quint32(held[1]) << 16 | quint32(held[2]) << 8 | held[3];
}

// A PNG from `at` on, `length` bytes of the file: each chunk up to its end
// lies within them. Qt's libpng sets aside what a chunk's length claims
// before it reads the chunk.
bool PngChunksLieWithin(ForwardReader& bytes, qint64 at, qint64 length) {
    constexpr qint64 kSignature = 8;
    constexpr qint64 kChunkAround = 12;
    qint64 const end = at + length;
    for (at += kSignature;;) {
        std::optional<quint32> const size = BigEndianFour(bytes, at);
        std::optional<quint32> const type = BigEndianFour(bytes, at + 4);
        if (!size || !type) return false;
        at += kChunkAround + *size;
        if (at > end) return false;
        if (*type == 0x49454E44) return true;  // IEND
    }
}

// The icon Qt decodes of an icon or cursor file, its first: its bytes lie
// within the file, and those of a PNG icon its chunks.
bool IconHoldsItsFirstImage(ForwardReader& bytes) {
    constexpr qint64 kDirectory = 6;
    std::optional<quint32> const count = LittleEndian(bytes, 4, 2);
    if (!count || *count == 0) return true;
    std::optional<quint32> const length = LittleEndian(bytes, kDirectory + 8, 4);
    std::optional<quint32> const offset = LittleEndian(bytes, kDirectory + 12, 4);
    if (!length || !offset || qint64(*offset) + *length > bytes.Size()) return false;
    std::span<unsigned char const> const head = bytes.At(*offset, 8);
    bool const png = head.size() >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    return !png || PngChunksLieWithin(bytes, *offset, *length);
}

}  // namespace

bool HoldsEveryByteItsHeaderTells(platform::RegularFile const& file) {
    ForwardReader bytes(file);
    unsigned char head[4] = {};
    std::span<unsigned char const> const held = bytes.At(0, 4);
    std::copy_n(held.begin(), std::min<std::size_t>(held.size(), 4), head);
    if (std::memcmp(head, "GIF8", 4) == 0) return GifHoldsItsFirstImage(bytes);
    if (head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0) {
        return IconHoldsItsFirstImage(bytes);
    }
    return true;
}
