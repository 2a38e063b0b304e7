#include "host/WholePictureLength.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>

#include "host/GifBlocks.h"
#include "platform/ForwardReader.h"

namespace {

using platform::ForwardReader;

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

}  // namespace

bool HoldsEveryByteItsHeaderTells(platform::RegularFile const& file) {
    ForwardReader bytes(file);
    unsigned char head[4] = {};
    std::span<unsigned char const> const held = bytes.At(0, 4);
    std::copy_n(held.begin(), std::min<std::size_t>(held.size(), 4), head);
    if (std::memcmp(head, "GIF8", 4) == 0) return GifHoldsItsFirstImage(bytes);
    return true;
}
