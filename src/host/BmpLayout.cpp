#include "host/BmpLayout.h"

#include <algorithm>
#include <limits>

#include "platform/RegularFile.h"

namespace {

constexpr qint64 kFileHeader = 14;
// The information headers Qt reads: OS/2's first (core) and second, and
// Windows's, first and with masks and colour space (V4, V5).
constexpr quint32 kCoreHeader = 12;
constexpr quint32 kInfoHeader = 40;
constexpr quint32 kOs2Header = 64;
constexpr quint32 kV4Header = 108;
constexpr quint32 kV5Header = 124;
constexpr quint32 kMaskBytes = 12;

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

constexpr quint32 kAlphaByte = 0xff000000u;

quint32 Little(unsigned char const* at, int count) {
    quint32 value = 0;
    for (int i = count; i-- > 0;) value = value << 8 | at[i];
    return value;
}

// A palette image's colours, read from `at` on, `entryBytes` each (blue,
// green, red and one more for all but OS/2's first header).
bool ReadPalette(platform::RegularFile const& file, qint64 at, int entryBytes, BmpLayout& layout) {
    unsigned char bytes[256 * 4];
    qint64 const count = qint64{layout.colours} * entryBytes;
    if (file.ReadAt(at, reinterpret_cast<char*>(bytes), count) != count) return false;
    layout.gray = true;
    for (int i = 0; i < layout.colours; ++i) {
        unsigned char const* const entry = bytes + i * entryBytes;
        layout.palette[std::size_t(i)] =
            quint32(entry[2]) << 16 | quint32(entry[1]) << 8 | entry[0];
        layout.gray = layout.gray && entry[0] == i && entry[1] == i && entry[2] == i;
    }
    return true;
}

// The fields of 16 and 32 bits without masks: 5-5-5 and 8-8-8.
std::array<quint32, 4> DefaultMasks(int bits) {
    if (bits == 16) return {0x7c00u, 0x03e0u, 0x001fu, 0u};
    return {0xff0000u, 0xff00u, 0xffu, 0u};
}

// The layout an information header at `at` tells, its pixels starting at
// `offset` or after its palette, whichever is later; bitmaps too.
std::optional<BmpLayout> ReadInfoLayout(platform::RegularFile const& file, qint64 at,
                                        quint32 offset) {
    unsigned char h[kV5Header + kMaskBytes] = {};
    qint64 const got = file.ReadAt(at, reinterpret_cast<char*>(h), sizeof h);
    if (got < 4) return std::nullopt;
    quint32 const info = Little(h, 4);
    if (info != kCoreHeader && info != kInfoHeader && info != kOs2Header && info != kV4Header &&
        info != kV5Header) {
        return std::nullopt;
    }
    if (got < qint64{info}) return std::nullopt;
    BmpLayout layout;
    qint32 height = 0;
    int planes = 0;
    quint32 compression = kRgb;
    if (info == kCoreHeader) {
        layout.width = qint16(Little(h + 4, 2));
        height = qint16(Little(h + 6, 2));
        planes = int(Little(h + 8, 2));
        layout.bits = int(Little(h + 10, 2));
    } else {
        layout.width = qint32(Little(h + 4, 4));
        height = qint32(Little(h + 8, 4));
        planes = int(Little(h + 12, 2));
        layout.bits = int(Little(h + 14, 2));
        compression = Little(h + 16, 4);
    }
    if (layout.width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min() ||
        planes != 1) {
        return std::nullopt;
    }
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    int const bits = layout.bits;
    bool const palette = bits == 1 || bits == 4 || bits == 8;
    if (!palette && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    qint64 after = at + info;
    switch (compression) {
        case kRgb:
            layout.masks = DefaultMasks(bits);
            // 32 bits whose mask of a later Windows header gives alpha the
            // fourth byte show it, whatever the other masks say.
            if (bits == 32 && info >= kV4Header && Little(h + 52, 4) == kAlphaByte) {
                layout.masks[3] = kAlphaByte;
                layout.alpha = true;
            }
            break;
        case kRle8:
        case kRle4:
            if (bits != (compression == kRle8 ? 8 : 4)) return std::nullopt;
            layout.coding = compression == kRle8 ? BmpCoding::kRle8 : BmpCoding::kRle4;
            break;
        case kBitFields: {
            // OS/2's second header means a coding of its own by this number.
            if ((bits != 16 && bits != 32) || info == kOs2Header) return std::nullopt;
            unsigned char const* masks = h + kInfoHeader;
            if (info == kInfoHeader) {
                if (got < qint64{info} + kMaskBytes) return std::nullopt;
                after += kMaskBytes;
            }
            for (int i = 0; i < 3; ++i) layout.masks[std::size_t(i)] = Little(masks + 4 * i, 4);
            if (info >= kV4Header) layout.masks[3] = Little(masks + 12, 4);
            layout.alpha = layout.masks[3] != 0;
            // A field of every bit has no scale a byte can be given by.
            if (std::find(layout.masks.begin(), layout.masks.end(), 0xffffffffu) !=
                layout.masks.end()) {
                return std::nullopt;
            }
            break;
        }
        default:
            // Embedded JPEG or PNG pictures, and codings Qt does not read.
            return std::nullopt;
    }
    if (palette) {
        quint32 const used = info == kCoreHeader ? 0 : Little(h + 32, 4);
        if (used > 256) return std::nullopt;
        layout.colours = used != 0 ? int(used) : 1 << bits;
        int const entryBytes = info == kCoreHeader ? 3 : 4;
        if (!ReadPalette(file, after, entryBytes, layout)) return std::nullopt;
        after += qint64{layout.colours} * entryBytes;
    }
    // The pixels start where the file header says, or right after the
    // headers and the palette where it says they start before.
    layout.start = std::max<qint64>(offset, after);
    layout.rowBytes = (qint64{layout.width} * bits + 31) / 32 * 4;
    return layout;
}

}  // namespace

std::optional<BmpLayout> ReadBmpLayout(platform::RegularFile const& file) {
    unsigned char head[kFileHeader] = {};
    if (file.ReadAt(0, reinterpret_cast<char*>(head), kFileHeader) != kFileHeader ||
        head[0] != 'B' || head[1] != 'M') {
        return std::nullopt;
    }
    std::optional<BmpLayout> const layout = ReadInfoLayout(file, kFileHeader, Little(head + 10, 4));
    // A bitmap is no picture a layer draws.
    if (!layout || layout->bits == 1) return std::nullopt;
    return layout;
}

std::optional<BmpLayout> ReadDibLayout(platform::RegularFile const& file) {
    return ReadInfoLayout(file, 0, 0);
}
