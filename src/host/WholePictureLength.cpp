#include "host/WholePictureLength.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The bytes of a file read forward, a piece at a time.
class FileBytes {
public:
    explicit FileBytes(platform::RegularFile const& file) : file(file), piece(kPieceBytes) {}

    qint64 Size() const { return file.Size(); }

    // The byte at offset; none past the end, or where the file cannot be read.
    std::optional<unsigned char> At(qint64 offset) {
        if (!Holds(offset)) return std::nullopt;
        return static_cast<unsigned char>(piece[std::size_t(offset - start)]);
    }
    // A number of two or four bytes, least significant first (BMP).
    std::optional<quint32> LittleEndian(qint64 offset, int bytes) {
        quint32 value = 0;
        for (int i = bytes; i-- > 0;) {
            std::optional<unsigned char> const byte = At(offset + i);
            if (!byte) return std::nullopt;
            value = value << 8 | *byte;
        }
        return value;
    }
    // A number of two bytes, most significant first (JPEG).
    std::optional<quint32> BigEndianTwo(qint64 offset) {
        std::optional<unsigned char> const high = At(offset);
        std::optional<unsigned char> const low = At(offset + 1);
        if (!high || !low) return std::nullopt;
        return quint32(*high) << 8 | *low;
    }
    // Where the first byte `value` lies from offset on; none before the end.
    std::optional<qint64> Find(qint64 offset, unsigned char value) {
        for (qint64 at = offset; Holds(at);) {
            char const* const from = piece.data() + (at - start);
            std::size_t const left = std::size_t(start + length - at);
            if (auto const* found = static_cast<char const*>(std::memchr(from, value, left))) {
                return at + (found - from);
            }
            at = start + length;
        }
        return std::nullopt;
    }

private:
    static constexpr qint64 kPieceBytes = qint64{1} << 16;

    // Reads the piece from offset on unless it holds the byte there.
    bool Holds(qint64 offset) {
        if (offset < 0 || offset >= file.Size()) return false;
        if (offset >= start && offset < start + length) return true;
        qint64 const read = file.ReadAt(offset, piece.data(), kPieceBytes);
        start = offset;
        length = std::max<qint64>(read, 0);
        return length > 0;
    }

    platform::RegularFile const& file;
    std::vector<char> piece;
    qint64 start = 0;
    qint64 length = 0;
};

// The file header, then the information header: of the Windows form (40
// bytes or more) or of the OS/2 one (12).
constexpr qint64 kBmpFileHeader = 14;
constexpr quint32 kBmpCoreHeader = 12;
constexpr quint32 kBmpInfoHeader = 40;
enum BmpCompression : quint32 {
    kBmpRgb = 0,
    kBmpRle8 = 1,
    kBmpRle4 = 2,
    kBmpBitFields = 3,
    kBmpAlphaBits = 6
};

// An RLE bitmap's codes from `at` on reach the end of its bitmap, or of its
// last row: two bytes a code, an absolute run padded to an even count.
bool RleReachesItsEnd(FileBytes& bytes, qint64 at, qint64 rows, bool nibbles) {
    qint64 row = 0;
    while (row < rows) {
        std::optional<unsigned char> const count = bytes.At(at);
        std::optional<unsigned char> const code = bytes.At(at + 1);
        if (!count || !code) return false;
        at += 2;
        if (*count > 0) continue;
        switch (*code) {
            case 0:
                ++row;
                break;
            case 1:
                return true;
            case 2: {
                std::optional<unsigned char> const down = bytes.At(at + 1);
                if (!down) return false;
                row += *down;
                at += 2;
                break;
            }
            default: {
                qint64 const run = nibbles ? (*code + 1) / 2 : *code;
                at += run + (run & 1);
                if (at > bytes.Size()) return false;
            }
        }
    }
    return true;
}

bool BmpHoldsItsRows(FileBytes& bytes) {
    std::optional<quint32> const offset = bytes.LittleEndian(10, 4);
    std::optional<quint32> const info = bytes.LittleEndian(kBmpFileHeader, 4);
    if (!offset || !info) return false;
    qint64 width = 0;
    qint64 rows = 0;
    std::optional<quint32> bits;
    quint32 compression = kBmpRgb;
    if (*info == kBmpCoreHeader) {
        std::optional<quint32> const w = bytes.LittleEndian(18, 2);
        std::optional<quint32> const h = bytes.LittleEndian(20, 2);
        bits = bytes.LittleEndian(24, 2);
        if (!w || !h) return false;
        width = *w;
        rows = *h;
    } else if (*info >= kBmpInfoHeader) {
        std::optional<quint32> const w = bytes.LittleEndian(18, 4);
        std::optional<quint32> const h = bytes.LittleEndian(22, 4);
        std::optional<quint32> const how = bytes.LittleEndian(30, 4);
        bits = bytes.LittleEndian(28, 2);
        if (!w || !h || !how) return false;
        width = qint32(*w);
        rows = std::llabs(qint32(*h));
        compression = *how;
    } else {
        return true;
    }
    if (!bits) return false;
    // Qt reads the rows from where the file header says they start, or
    // right after the headers where that lies before them.
    qint64 const start = std::max<qint64>(*offset, kBmpFileHeader + *info);
    switch (compression) {
        case kBmpRgb:
        case kBmpBitFields:
        case kBmpAlphaBits: {
            qint64 const stride = (std::max<qint64>(width, 0) * *bits + 31) / 32 * 4;
            if (stride == 0) return true;
            return bytes.Size() >= start && (bytes.Size() - start) / stride >= rows;
        }
        case kBmpRle8:
        case kBmpRle4:
            return RleReachesItsEnd(bytes, start, rows, compression == kBmpRle4);
        default:
            return true;
    }
}

// A colour table of 2^(n+1) colours, three bytes each, where the flag says
// there is one.
qint64 GifTableBytes(unsigned char flags) {
    return (flags & 0x80) != 0 ? qint64{3} << ((flags & 7) + 1) : 0;
}

// Skips the sub-blocks from `at` on, each led by its length, up to the
// empty one that ends them: where they end, or none before the end.
std::optional<qint64> AfterGifSubBlocks(FileBytes& bytes, qint64 at) {
    for (;;) {
        std::optional<unsigned char> const length = bytes.At(at);
        if (!length) return std::nullopt;
        at += 1 + *length;
        if (*length == 0) return at;
    }
}

// Qt decodes the first image of a GIF: its data must end within the file.
bool GifHoldsItsFirstImage(FileBytes& bytes) {
    std::optional<unsigned char> const screen = bytes.At(10);
    if (!screen) return false;
    qint64 at = 13 + GifTableBytes(*screen);
    for (;;) {
        std::optional<unsigned char> const block = bytes.At(at);
        if (!block) return false;
        if (*block == 0x21) {
            std::optional<qint64> const after = AfterGifSubBlocks(bytes, at + 2);
            if (!after) return false;
            at = *after;
        } else if (*block == 0x2C) {
            std::optional<unsigned char> const image = bytes.At(at + 9);
            if (!image) return false;
            // The descriptor, its colour table and the code size.
            return AfterGifSubBlocks(bytes, at + 10 + GifTableBytes(*image) + 1).has_value();
        } else {
            // The trailer, or a block Qt's reader judges itself.
            return true;
        }
    }
}

constexpr unsigned char kJpegMarker = 0xFF;
constexpr unsigned char kJpegEnd = 0xD9;
constexpr unsigned char kJpegScan = 0xDA;

// Markers that stand alone, with no length: restarts, and TEM.
bool StandsAlone(unsigned char marker) {
    return (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
}

// A JPEG's segments and scans reach its end marker; the data of a scan ends
// at the first marker in it that is neither a stuffed byte nor a restart.
bool JpegReachesItsEnd(FileBytes& bytes) {
    qint64 at = 2;
    for (;;) {
        std::optional<qint64> const marker = bytes.Find(at, kJpegMarker);
        if (!marker) return false;
        at = *marker + 1;
        std::optional<unsigned char> kind = bytes.At(at);
        while (kind && *kind == kJpegMarker) kind = bytes.At(++at);
        if (!kind) return false;
        if (*kind == kJpegEnd) return true;
        if (StandsAlone(*kind) || *kind == 0) {
            ++at;
            continue;
        }
        std::optional<quint32> const length = bytes.BigEndianTwo(at + 1);
        if (!length) return false;
        at += 1 + *length;
        if (at > bytes.Size()) return false;
        if (*kind != kJpegScan) continue;
        // Within a scan, a marker byte is followed by a zero or a restart.
        for (;;) {
            std::optional<qint64> const next = bytes.Find(at, kJpegMarker);
            if (!next) return false;
            std::optional<unsigned char> const after = bytes.At(*next + 1);
            if (!after) return false;
            if (*after != 0 && !StandsAlone(*after) && *after != kJpegMarker) {
                at = *next;
                break;
            }
            at = *next + (*after == kJpegMarker ? 1 : 2);
        }
    }
}

}  // namespace

bool HoldsEveryByteItsHeaderTells(platform::RegularFile const& file) {
    FileBytes bytes(file);
    unsigned char head[4] = {};
    for (int i = 0; i < 4; ++i) head[i] = bytes.At(i).value_or(0);
    if (head[0] == 'B' && head[1] == 'M') return BmpHoldsItsRows(bytes);
    if (std::memcmp(head, "GIF8", 4) == 0) return GifHoldsItsFirstImage(bytes);
    if (head[0] == 0xFF && head[1] == 0xD8) return JpegReachesItsEnd(bytes);
    return true;
}
