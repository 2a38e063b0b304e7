#include "host/ExifBlock.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kGpsDirectoryTag = 0x8825;
constexpr std::uint16_t kInteropDirectoryTag = 0xa005;
constexpr std::uint16_t kShortType = 3;
constexpr std::uint16_t kLongType = 4;
// No camera writes more; a directory claiming more is damaged or hostile.
constexpr std::uint32_t kMaxEntries = 1000;
constexpr std::uint64_t kMaxDirectoryBytes = 1 << 20;
constexpr int kMaxDepth = 3;

// The first directory's tags that belong to the camera rather than to the
// pixels' storage.
constexpr std::uint16_t kCameraTags[] = {0x010e,          0x010f, 0x0110, kOrientationTag,
                                         0x0132,          0x013b, 0x8298, kExifDirectoryTag,
                                         kGpsDirectoryTag};

bool IsDirectoryPointer(std::uint16_t tag) {
    return tag == kExifDirectoryTag || tag == kGpsDirectoryTag || tag == kInteropDirectoryTag;
}

bool IsCameraTag(std::uint16_t tag) {
    return std::find(std::begin(kCameraTags), std::end(kCameraTags), tag) != std::end(kCameraTags);
}

std::uint32_t TypeSize(std::uint16_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;
        case 3:
        case 8:
            return 2;
        case 4:
        case 9:
        case 11:
        case 13:
            return 4;
        case 5:
        case 10:
        case 12:
            return 8;
        default:
            return 0;
    }
}

class ByteOrder {
public:
    explicit ByteOrder(bool bigEndian) : big(bigEndian) {}

    // Reads an unsigned value of size bytes at at, or nothing when out of bounds.
    std::optional<std::uint32_t> Read(QByteArray const& bytes, qsizetype at, int size) const {
        if (at < 0 || at > bytes.size() - size) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            std::uint32_t const byte = static_cast<std::uint8_t>(bytes[at + i]);
            value |= byte << (8 * (big ? size - 1 - i : i));
        }
        return value;
    }
    void Write(QByteArray& bytes, qsizetype at, std::uint32_t value, int size) const {
        for (int i = 0; i < size; ++i) {
            bytes[at + i] = static_cast<char>((value >> (8 * (big ? size - 1 - i : i))) & 0xff);
        }
    }
    void Append(QByteArray& bytes, std::uint32_t value, int size) const {
        qsizetype const at = bytes.size();
        bytes.resize(at + size);
        Write(bytes, at, value, size);
    }

private:
    bool big;
};

std::optional<ByteOrder> OrderOf(QByteArray const& tiff) {
    if (tiff.startsWith(QByteArray("MM\0*", 4))) return ByteOrder(true);
    if (tiff.startsWith(QByteArray("II*\0", 4))) return ByteOrder(false);
    return std::nullopt;
}

// One directory entry with its value as stored (inline values padded to 4 bytes).
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    QByteArray value;
};

// The entries of the directory at at, each with its value fetched; entries
// whose value lies outside the bytes or beyond the budget are left out.
std::vector<Entry> ReadDirectory(QByteArray const& bytes, ByteOrder order, qsizetype at,
                                 std::uint64_t budget = kMaxDirectoryBytes) {
    std::vector<Entry> entries;
    std::optional<std::uint32_t> const count = order.Read(bytes, at, 2);
    if (!count || *count > kMaxEntries) return entries;
    for (std::uint32_t i = 0; i < *count; ++i) {
        qsizetype const e = at + 2 + qsizetype(i) * 12;
        auto const tag = order.Read(bytes, e, 2);
        auto const type = order.Read(bytes, e + 2, 2);
        auto const n = order.Read(bytes, e + 4, 4);
        auto const offset = order.Read(bytes, e + 8, 4);
        if (!tag || !type || !n || !offset) break;
        std::uint64_t const size = std::uint64_t{TypeSize(std::uint16_t(*type))} * *n;
        if (size == 0) continue;
        qsizetype const from = size <= 4 ? e + 8 : qsizetype(*offset);
        qsizetype const length = size <= 4 ? 4 : qsizetype(size);
        if (size > budget || from > bytes.size() - length) continue;
        budget -= size;
        entries.push_back({std::uint16_t(*tag), std::uint16_t(*type), *n, bytes.mid(from, length)});
    }
    return entries;
}

// Appends the entries' out-of-line values and then the directory (sorted by
// tag, no next directory) to out, at even offsets; gives the directory's offset.
std::uint32_t AppendDirectory(QByteArray& out, ByteOrder order, std::vector<Entry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](Entry const& a, Entry const& b) { return a.tag < b.tag; });
    std::vector<std::uint32_t> offsets;
    for (Entry const& entry : entries) {
        if (out.size() % 2) out.append('\0');
        offsets.push_back(std::uint32_t(out.size()));
        if (entry.value.size() > 4) out.append(entry.value);
    }
    if (out.size() % 2) out.append('\0');
    std::uint32_t const directory = std::uint32_t(out.size());
    order.Append(out, std::uint32_t(entries.size()), 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry const& entry = entries[i];
        order.Append(out, entry.tag, 2);
        order.Append(out, entry.type, 2);
        order.Append(out, entry.count, 4);
        if (entry.value.size() > 4) {
            order.Append(out, offsets[i], 4);
        } else {
            out.append(entry.value);
        }
    }
    order.Append(out, 0, 4);
    return directory;
}

// A pointer entry to a directory already in place.
Entry PointerTo(std::uint16_t tag, ByteOrder order, std::uint32_t offset) {
    QByteArray value(4, '\0');
    order.Write(value, 0, offset, 4);
    return {tag, kLongType, 1, value};
}

// Copies the entries' sub-directories from source into out and points the
// entries at the copies; pointers that lead nowhere are dropped, and so are
// repeated pointers of one kind, which would multiply the copies with depth.
std::vector<Entry> WithCopiedDirectories(std::vector<Entry> const& entries,
                                         QByteArray const& source, ByteOrder order, QByteArray& out,
                                         int depth);

std::optional<std::uint32_t> CopyDirectory(QByteArray const& source, ByteOrder order, qsizetype at,
                                           QByteArray& out, int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    std::vector<Entry> const entries = ReadDirectory(source, order, at);
    if (entries.empty()) return std::nullopt;
    return AppendDirectory(out, order, WithCopiedDirectories(entries, source, order, out, depth));
}

std::vector<Entry> WithCopiedDirectories(std::vector<Entry> const& entries,
                                         QByteArray const& source, ByteOrder order, QByteArray& out,
                                         int depth) {
    std::vector<Entry> copied;
    std::vector<std::uint16_t> followed;
    for (Entry const& entry : entries) {
        if (!IsDirectoryPointer(entry.tag)) {
            copied.push_back(entry);
            continue;
        }
        if (std::find(followed.begin(), followed.end(), entry.tag) != followed.end()) continue;
        followed.push_back(entry.tag);
        std::optional<std::uint32_t> const at = order.Read(entry.value, 0, 4);
        std::optional<std::uint32_t> const copy =
            at ? CopyDirectory(source, order, *at, out, depth + 1) : std::nullopt;
        if (copy) copied.push_back(PointerTo(entry.tag, order, *copy));
    }
    return copied;
}

std::vector<Entry> CameraEntries(QByteArray const& tiff, ByteOrder order) {
    std::vector<Entry> entries;
    std::optional<std::uint32_t> const first = order.Read(tiff, 4, 4);
    if (!first) return entries;
    for (Entry const& entry : ReadDirectory(tiff, order, *first)) {
        if (IsCameraTag(entry.tag)) entries.push_back(entry);
    }
    return entries;
}

bool HasDirectoryPointer(std::vector<Entry> const& entries) {
    return std::any_of(entries.begin(), entries.end(),
                       [](Entry const& e) { return IsDirectoryPointer(e.tag); });
}

}  // namespace

void SetExifOrientation(QByteArray& exif, int orientation) {
    std::optional<ByteOrder> const order = OrderOf(exif);
    if (orientation < 1 || orientation > 8 || !order) return;
    std::optional<std::uint32_t> const first = order->Read(exif, 4, 4);
    std::optional<std::uint32_t> const count = first ? order->Read(exif, *first, 2) : std::nullopt;
    if (!count) return;
    for (std::uint32_t i = 0; i < std::min(*count, kMaxEntries); ++i) {
        qsizetype const entry = *first + 2 + qsizetype(i) * 12;
        if (!order->Read(exif, entry + 8, 4)) return;
        if (order->Read(exif, entry, 2) == kOrientationTag &&
            order->Read(exif, entry + 2, 2) == kShortType && order->Read(exif, entry + 4, 4) == 1) {
            order->Write(exif, entry + 8, std::uint32_t(orientation), 2);
            return;
        }
    }
}

QByteArray ExifOfTiff(QByteArray const& file) {
    std::optional<ByteOrder> const order = OrderOf(file);
    if (!order) return QByteArray();
    std::vector<Entry> const camera = CameraEntries(file, *order);
    if (!HasDirectoryPointer(camera)) return QByteArray();
    QByteArray exif = file.left(4);
    order->Append(exif, 0, 4);
    std::vector<Entry> const entries = WithCopiedDirectories(camera, file, *order, exif, 0);
    if (!HasDirectoryPointer(entries)) return QByteArray();
    order->Write(exif, 4, AppendDirectory(exif, *order, entries), 4);
    return exif;
}

bool IsBigEndianExif(QByteArray const& exif) {
    return exif.startsWith(QByteArray("MM\0*", 4));
}

void AddExifToTiff(QByteArray& file, QByteArray const& exif) {
    std::optional<ByteOrder> const order = OrderOf(file);
    std::optional<std::uint32_t> const first = order ? order->Read(file, 4, 4) : std::nullopt;
    if (!first || !OrderOf(exif) || IsBigEndianExif(exif) != IsBigEndianExif(file)) return;
    std::vector<Entry> entries = ReadDirectory(file, *order, *first, std::uint64_t(file.size()));
    if (entries.empty()) return;
    QByteArray grown = file;
    for (Entry const& entry :
         WithCopiedDirectories(CameraEntries(exif, *order), exif, *order, grown, 0)) {
        bool const present = std::any_of(entries.begin(), entries.end(),
                                         [&entry](Entry const& e) { return e.tag == entry.tag; });
        if (!present) entries.push_back(entry);
    }
    std::uint32_t const directory = AppendDirectory(grown, *order, entries);
    if (grown.size() > qsizetype{0xffffffff}) return;
    order->Write(grown, 4, directory, 4);
    file = grown;
}
