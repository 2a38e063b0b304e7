/*
 * Edits, extracts and reads Exif blocks in two separate ways. ExifOfTiff, TurnedExif and
 * ExifForPixels go through libexiv2: decode, change the entries, encode again, and on an exception
 * answer the given block or an empty one. OrientationOfExif and LinksOf read the bytes themselves,
 * the first through ToolkitExif, which rewrites a private copy of the block as it goes, the second
 * straight from the block as stored. Offsets count from the start of the block, whose first two
 * bytes set the byte order.
 */
#include "host/ExifBlock.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <optional>

namespace {

constexpr std::uint16_t kExifDirectoryTag = 0x8769;
constexpr std::uint16_t kGpsDirectoryTag = 0x8825;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kInteroperabilityTag = 0xA005;
constexpr std::uint16_t kAsciiType = 2;
constexpr std::uint32_t kMaxEntries = 1000;

// The first directory's tags that belong to the camera rather than to the
// pixels' storage.
constexpr std::uint16_t kCameraTags[] = {
    0x010e, 0x010f, 0x0110, 0x0112, 0x0132, 0x013b, 0x8298, kExifDirectoryTag, kGpsDirectoryTag};
// The groups of a TIFF's directories that describe its images, not the camera.
char const* const kImageGroups[] = {"Image2", "Image3", "Thumbnail", "SubImage", "SubThumb"};

bool IsCameraTag(std::uint16_t tag) {
    return std::find(std::begin(kCameraTags), std::end(kCameraTags), tag) != std::end(kCameraTags);
}

// Matches by beginning, so numbered groups such as SubImage1 count too.
bool IsImageGroup(std::string const& group) {
    return std::any_of(std::begin(kImageGroups), std::end(kImageGroups),
                       [&group](char const* g) { return group.rfind(g, 0) == 0; });
}

// The static initialiser runs once even with several threads; the mute holds for libexiv2 in the
// whole process.
void Silence() {
    static bool const silenced = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)silenced;
}

Exiv2::ByteOrder OrderOf(QByteArray const& exif) {
    return exif.startsWith("MM") ? Exiv2::bigEndian : Exiv2::littleEndian;
}

// libexiv2 adds an Exif.MakerNote.Offset entry for a note it could parse; a note without one is
// opaque bytes to it.
bool HasUnknownMakerNote(Exiv2::ExifData const& data) {
    return data.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")) != data.end() &&
           data.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset")) == data.end();
}

// Encodes data, in place of original when its layout allows. A maker note
// libexiv2 does not know cannot follow a new layout and is left out.
QByteArray Encode(Exiv2::ExifData& data, QByteArray const& original, Exiv2::ByteOrder order) {
    auto encode = [&](Exiv2::Blob& blob) {
        return Exiv2::ExifParser::encode(blob,
                                         reinterpret_cast<Exiv2::byte const*>(original.constData()),
                                         static_cast<std::uint32_t>(original.size()), order, data);
    };
    Exiv2::Blob blob;
    // wmIntrusive means the block was laid out anew, which can move the note and break offsets
    // inside it. The first result is thrown away and the data encoded once more without the note.
    if (encode(blob) == Exiv2::wmIntrusive && HasUnknownMakerNote(data)) {
        data.erase(data.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")));
        blob.clear();
        encode(blob);
    }
    return QByteArray(reinterpret_cast<char const*>(blob.data()), qsizetype(blob.size()));
}

// Decodes exif, lets change edit it and encodes it again; the block as it was
// when libexiv2 cannot read it.
template <class Change>
QByteArray Edited(QByteArray const& exif, Change change) {
    if (exif.isEmpty()) return exif;
    Silence();
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, reinterpret_cast<Exiv2::byte const*>(exif.constData()),
                                  static_cast<std::uint32_t>(exif.size()));
        if (data.empty()) return exif;
        change(data);
        // libexiv2 writes new values into the block it is given where they
        // fit: a copy of our own, so the caller's block, which the photo's
        // kept properties share, stays as it was.
        QByteArray block(exif.constData(), exif.size());
        QByteArray const edited = Encode(data, block, OrderOf(exif));
        // An empty blob means the values were written in place, so the result is in block.
        return edited.isEmpty() ? block : edited;
    } catch (std::exception const&) {
        return exif;
    }
}

// Changes a tag the block already has and adds none. A short that can hold the value keeps its
// type, which lets the layout stay; otherwise the entry is replaced by a 32-bit one. A width of
// 70000, for example, does not fit in a short, whose largest value is 65535.
void SetWhenPresent(Exiv2::ExifData& data, char const* key, std::uint32_t value) {
    auto const it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end()) return;
    if (it->typeId() == Exiv2::unsignedShort && value <= 0xffff) {
        it->setValue(std::to_string(value));
    } else {
        data.erase(it);
        data[key] = value;
    }
}

void SwapValues(Exiv2::ExifData& data, char const* a, char const* b) {
    auto const first = data.findKey(Exiv2::ExifKey(a));
    auto const second = data.findKey(Exiv2::ExifKey(b));
    if (first == data.end() || second == data.end()) return;
    // getValue hands back a copy, so the first value outlives the overwriting on the next line.
    Exiv2::Value::AutoPtr const value = first->getValue();
    first->setValue(second->getValue().get());
    second->setValue(value.get());
}

// Reads an unsigned value of size bytes at at in the block's byte order.
std::optional<std::uint32_t> Read(QByteArray const& bytes, qsizetype at, int size) {
    if (at < 0 || at > bytes.size() - size) return std::nullopt;
    bool const big = bytes.startsWith("MM");
    std::uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        std::uint32_t const byte = static_cast<std::uint8_t>(bytes[at + i]);
        // The bytes 01 12 give 0x0112 in a big-endian block, the first shifted by 8, and 0x1201 in
        // a little-endian one, the second shifted by 8.
        value |= byte << (8 * (big ? size - 1 - i : i));
    }
    return value;
}

}  // namespace

// Keeps the camera's entries of a TIFF and drops those about how its images are stored. The answer
// is empty when no entry outside the Image group is left, or when libexiv2 cannot read the file.
QByteArray ExifOfTiff(QByteArray const& file) {
    Silence();
    try {
        Exiv2::Image::AutoPtr const image = Exiv2::ImageFactory::open(
            reinterpret_cast<Exiv2::byte const*>(file.constData()), long(file.size()));
        image->readMetadata();
        Exiv2::ExifData data = image->exifData();
        bool camera = false;
        for (auto it = data.begin(); it != data.end();) {
            std::string const group = it->groupName();
            bool const storage =
                (group == "Image" && !IsCameraTag(it->tag())) || IsImageGroup(group);
            camera = camera || (!storage && group != "Image");
            it = storage ? data.erase(it) : std::next(it);
        }
        if (!camera) return QByteArray();
        return Encode(data, QByteArray(),
                      file.startsWith("MM") ? Exiv2::bigEndian : Exiv2::littleEndian);
    } catch (std::exception const&) {
        return QByteArray();
    }
}

QByteArray TurnedExif(QByteArray const& exif, int orientation) {
    return Edited(exif, [orientation](Exiv2::ExifData& data) {
        Exiv2::ExifThumb(data).erase();
        // 6 and 8 stand for quarter turns, after which the horizontal and vertical resolutions
        // have changed places.
        if (orientation == 6 || orientation == 8) {
            SwapValues(data, "Exif.Image.XResolution", "Exif.Image.YResolution");
            SwapValues(data, "Exif.Photo.FocalPlaneXResolution",
                       "Exif.Photo.FocalPlaneYResolution");
        }
    });
}

// An orientation outside 1 to 8 leaves that tag as it is, while the two dimensions are still
// updated where present.
QByteArray ExifForPixels(QByteArray const& exif, int orientation, int width, int height) {
    return Edited(exif, [=](Exiv2::ExifData& data) {
        if (orientation >= 1 && orientation <= 8) {
            SetWhenPresent(data, "Exif.Image.Orientation", std::uint32_t(orientation));
        }
        SetWhenPresent(data, "Exif.Photo.PixelXDimension", std::uint32_t(width));
        SetWhenPresent(data, "Exif.Photo.PixelYDimension", std::uint32_t(height));
    });
}

namespace {

// The sizes of TIFF's value types 1..13.
constexpr std::uint32_t kTypeSizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

// An Exif block read the way the XMP toolkit reads it for a photo: it turns
// each directory's entries in place into its own form (tag, type and byte
// count in the machine's order, data out of the block emptied), sorts them,
// keeping the last of entries that repeat a tag, and reads later
// directories, and the values, from the bytes so changed. A directory it
// must read that the block cannot hold makes it refuse the whole block.
class ToolkitExif {
public:
    explicit ToolkitExif(QByteArray const& exif)
        : bytes(exif.begin(), exif.end()), big(exif.startsWith("MM")) {}

    // Reads the directories as the toolkit does; false where it refuses
    // the block.
    bool Read() {
        // Needs at least 8 bytes, which OrientationOfExif checks before. The order of the calls
        // matters: a directory must be processed before Pointer can search it, and a pass may
        // change bytes that a later one reads. A first offset of 0 means no directories, not
        // damage.
        std::uint32_t const first = Get32(4);
        if (first == 0) return true;
        std::uint32_t next = 0;
        if (!Process(first, kPrimary, &next)) return false;
        // Stricter than for the GPS, interoperability and thumbnail directories: an Exif offset
        // outside the block refuses the whole block, where theirs are ignored.
        if (std::optional<std::uint32_t> const exif = Pointer(kPrimary, kExifDirectoryTag)) {
            if (!Process(*exif, kExif, nullptr)) return false;
        }
        if (!ProcessWhereWithin(Pointer(kPrimary, kGpsDirectoryTag), kGps)) return false;
        if (!ProcessWhereWithin(Pointer(kExif, kInteroperabilityTag), kInteroperability)) {
            return false;
        }
        return next == 0 || ProcessWhereWithin(next, kThumbnail);
    }

    // The first directory's orientation: one value of an integer type.
    std::optional<int> Orientation() const {
        std::optional<std::size_t> const e = Find(kPrimary, kOrientationTag);
        if (!e) return std::nullopt;
        std::uint16_t const type = Native16(*e + 2);
        // Process has turned the count into bytes: a single short holds 2, and 2 / 2 = 1, while
        // two shorts give 4 / 2 = 2 and no orientation. The type is tested first, as it indexes
        // the table.
        if (type < 1 || type > 13 || Native32(*e + 4) / kTypeSizes[type] != 1) return std::nullopt;
        std::size_t const at = *e + 8;
        std::int64_t value = 0;
        switch (type) {
            case 1:
                value = bytes[at];
                break;
            case 6:
                value = std::int8_t(bytes[at]);
                break;
            case 3:
                // The value is still in the block's byte order, since Process flips only tag,
                // type, count and the offsets of longer data.
                value = Get16(at);
                break;
            case 8:
                value = std::int16_t(Get16(at));
                break;
            case 4:
                value = Get32(at);
                break;
            case 9:
                value = std::int32_t(Get32(at));
                break;
            default:
                return std::nullopt;
        }
        if (value > INT32_MAX) return std::nullopt;
        return int(value);
    }

private:
    enum Directory { kPrimary, kExif, kGps, kInteroperability, kThumbnail, kDirectories };

    // Where the first entry starts and how many are left once Sort has dropped repeats; a count of
    // 0 also stands for a directory not read.
    struct Entries {
        std::size_t at = 0;
        std::uint16_t count = 0;
    };

    std::uint32_t Size() const { return std::uint32_t(bytes.size()); }

    std::uint16_t Get16(std::size_t at) const {
        return big ? std::uint16_t(bytes[at] << 8 | bytes[at + 1])
                   : std::uint16_t(bytes[at + 1] << 8 | bytes[at]);
    }
    std::uint32_t Get32(std::size_t at) const {
        return big ? std::uint32_t(Get16(at)) << 16 | Get16(at + 2)
                   : std::uint32_t(Get16(at + 2)) << 16 | Get16(at);
    }
    // The toolkit's own form, the machine's order (taken as little-endian).
    std::uint16_t Native16(std::size_t at) const {
        return std::uint16_t(bytes[at + 1] << 8 | bytes[at]);
    }
    std::uint32_t Native32(std::size_t at) const {
        return std::uint32_t(Native16(at + 2)) << 16 | Native16(at);
    }
    void SetNative32(std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
    }
    void Flip(std::size_t at, int size) {
        if (big) std::reverse(bytes.begin() + qsizetype(at), bytes.begin() + qsizetype(at + size));
    }

    bool Process(std::uint32_t offset, Directory directory, std::uint32_t* next) {
        // Even an empty directory takes 6 bytes, 2 for its count and 4 for the next offset. Size()
        // is at least 8 here, so the subtraction cannot wrap.
        if (offset < 8 || offset > Size() - 6) return false;
        std::uint16_t const count = Get16(offset);
        // With 3 entries, 2 + 36 + 4 = 42 bytes must remain from offset on.
        if (count >= 0x4000 || 2 + 12 * std::uint32_t(count) + 4 > Size() - offset) return false;
        std::size_t const first = offset + 2;
        std::int32_t previous = -1;
        bool sorted = true;
        for (std::size_t e = first; e < first + 12 * std::size_t(count); e += 12) {
            Flip(e, 2);
            Flip(e + 2, 2);
            Flip(e + 4, 4);
            std::uint16_t const tag = Native16(e);
            // previous starts at -1, so a leading tag 0 is in order. Equal tags count as unsorted
            // too, as Sort is what removes repeats.
            if (tag <= previous) sorted = false;
            previous = tag;
            std::uint16_t const type = Native16(e + 2);
            // An unknown type has no size to multiply by; the entry keeps its plain count and
            // still takes part in the sort.
            if (type < 1 || type > 13) continue;
            std::uint32_t const size = Native32(e + 4) * kTypeSizes[type];
            SetNative32(e + 4, size);
            if (size <= 4) continue;
            Flip(e + 8, 4);
            std::uint32_t const position = Native32(e + 8);
            // The size is compared with the room left after position, not added to it, so a huge
            // size cannot wrap past the test. An entry that fails stays in the list, with 0 bytes.
            if (position < 8 || position >= Size() || size > Size() - position) {
                SetNative32(e + 4, 0);
                SetNative32(e + 8, 0);
            }
        }
        if (next) *next = Get32(first + 12 * std::size_t(count));
        entries[directory] = {first, count};
        if (!sorted) Sort(entries[directory]);
        return true;
    }

    // The offsets the toolkit follows only where they lie within the block.
    bool ProcessWhereWithin(std::optional<std::uint32_t> offset, Directory directory) {
        // An offset that points outside is skipped without refusing the block; a directory that
        // starts inside but does not fit is still refused by Process.
        if (!offset || *offset < 8 || *offset >= Size() - 6) return true;
        return Process(*offset, directory, nullptr);
    }

    void Move(std::size_t to, std::size_t from, std::size_t count) {
        std::memmove(bytes.data() + to, bytes.data() + from, count * 12);
    }

    // Insertion sort in place over 12-byte entries, with previous as the highest tag so far. Tags
    // 5, 9, 7 end as 5, 7, 9 by moving 9 up one; tags 5, 9, 5 end as 5, 9, the last 5 written over
    // the first. The list must hold at least one entry.
    void Sort(Entries& list) {
        auto const entry = [&list](std::size_t i) { return list.at + 12 * i; };
        std::uint16_t previous = Native16(entry(0));
        for (std::size_t i = 1; i < list.count; ++i) {
            std::uint16_t const tag = Native16(entry(i));
            if (tag > previous) {
                previous = tag;
            } else if (tag == previous) {
                // The later of two entries with a tag stays.
                Move(entry(i - 1), entry(i), list.count - i);
                --list.count;
                // The next entry has slid into slot i, so the loop must look there again.
                --i;
            } else {
                std::ptrdiff_t j = std::ptrdiff_t(i) - 1;
                while (j >= 0 && Native16(entry(std::size_t(j))) > tag) --j;
                if (j >= 0 && Native16(entry(std::size_t(j))) == tag) {
                    Move(entry(std::size_t(j)), entry(i), 1);
                    Move(entry(i), entry(i + 1), list.count - (i + 1));
                    --list.count;
                    --i;
                } else {
                    std::uint8_t held[12];
                    std::memcpy(held, bytes.data() + entry(i), 12);
                    Move(entry(std::size_t(j + 1) + 1), entry(std::size_t(j + 1)),
                         i - std::size_t(j + 1));
                    std::memcpy(bytes.data() + entry(std::size_t(j + 1)), held, 12);
                }
            }
        }
    }

    std::optional<std::size_t> Find(Directory directory, std::uint16_t tag) const {
        Entries const& list = entries[directory];
        for (std::size_t i = 0; i < list.count; ++i) {
            if (Native16(list.at + 12 * i) == tag) return list.at + 12 * i;
        }
        return std::nullopt;
    }

    // Where a one-long entry points.
    std::optional<std::uint32_t> Pointer(Directory directory, std::uint16_t tag) const {
        // One value of type 4 takes 4 bytes, and the count is in bytes by now. An entry of another
        // type or length gives no pointer.
        std::optional<std::size_t> const e = Find(directory, tag);
        if (!e || Native16(*e + 2) != 4 || Native32(*e + 4) != 4) return std::nullopt;
        return Get32(*e + 8);
    }

    std::vector<std::uint8_t> bytes;
    bool big;
    Entries entries[kDirectories];
};

}  // namespace

// An empty block is not called damaged. One shorter than the 8-byte header, without either
// byte-order mark, or refused by ToolkitExif is.
ExifOrientation OrientationOfExif(QByteArray const& exif) {
    ExifOrientation damaged;
    damaged.damaged = true;
    if (exif.isEmpty()) return {};
    if (exif.size() < 8) return damaged;
    if (!exif.startsWith(QByteArray("MM\0*", 4)) && !exif.startsWith(QByteArray("II*\0", 4))) {
        return damaged;
    }
    ToolkitExif read(exif);
    if (!read.Read()) return damaged;
    ExifOrientation found;
    found.orientation = read.Orientation();
    return found;
}

bool IsBigEndianExif(QByteArray const& exif) {
    return exif.startsWith(QByteArray("MM\0*", 4));
}

// Reads the first directory only and keeps what it found before the block ran out. Where a
// directory tag is listed twice, the later usable offset wins.
ExifLinks LinksOf(QByteArray const& exif) {
    ExifLinks links;
    if (!exif.startsWith(QByteArray("MM\0*", 4)) && !exif.startsWith(QByteArray("II*\0", 4))) {
        return links;
    }
    std::optional<std::uint32_t> const first = Read(exif, 4, 4);
    std::optional<std::uint32_t> const count = first ? Read(exif, *first, 2) : std::nullopt;
    if (!count) return links;
    for (std::uint32_t i = 0; i < std::min(*count, kMaxEntries); ++i) {
        qsizetype const e = qsizetype(*first) + 2 + qsizetype(i) * 12;
        auto const tag = Read(exif, e, 2);
        auto const type = Read(exif, e + 2, 2);
        auto const n = Read(exif, e + 4, 4);
        auto const value = Read(exif, e + 8, 4);
        if (!tag || !type || !n || !value) break;
        // A directory outside the block would be some other part of the copy.
        bool const inside = *value >= 8 && *value < std::uint32_t(exif.size());
        if (*tag == kExifDirectoryTag && inside) links.exifDirectory = *value;
        if (*tag == kGpsDirectoryTag && inside) links.gpsDirectory = *value;
        if (*type == kAsciiType && IsCameraTag(std::uint16_t(*tag)) && *n > 0) {
            // Text of up to 4 bytes sits in the entry itself, from its ninth byte; longer text
            // lies at the offset the entry gives.
            qsizetype const from = *n <= 4 ? e + 8 : qsizetype(*value);
            if (from < 0 || from > exif.size() - qsizetype(*n)) continue;
            QByteArray text = exif.mid(from, qsizetype(*n));
            // Cuts at the first zero byte, so padding after the text is dropped; text that is
            // empty then is not listed.
            text.truncate(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
            if (!text.isEmpty()) links.cameraTexts.emplace_back(std::uint16_t(*tag), text);
        }
    }
    return links;
}
