#include "host/ExifBlock.h"

#include <algorithm>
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

bool IsImageGroup(std::string const& group) {
    return std::any_of(std::begin(kImageGroups), std::end(kImageGroups),
                       [&group](char const* g) { return group.rfind(g, 0) == 0; });
}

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
        return edited.isEmpty() ? block : edited;
    } catch (std::exception const&) {
        return exif;
    }
}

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
        value |= byte << (8 * (big ? size - 1 - i : i));
    }
    return value;
}

}  // namespace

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
        if (orientation == 6 || orientation == 8) {
            SwapValues(data, "Exif.Image.XResolution", "Exif.Image.YResolution");
            SwapValues(data, "Exif.Photo.FocalPlaneXResolution",
                       "Exif.Photo.FocalPlaneYResolution");
        }
    });
}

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

// How the XMP toolkit reads an Exif block's directories for a photo.
class ToolkitDirectories {
public:
    explicit ToolkitDirectories(QByteArray const& exif) : exif(exif) {}

    // The directory at offset, as a directory the block must hold: false
    // where it does not (the toolkit then refuses the whole block).
    bool Holds(std::uint32_t offset) const {
        if (!Within(offset)) return false;
        std::optional<std::uint32_t> const count = Read(exif, offset, 2);
        return count && *count < 0x4000 &&
               2 + 12 * qsizetype(*count) + 4 <= exif.size() - qsizetype(offset);
    }

    // The same for a directory the toolkit follows only where its offset
    // lies within the block.
    bool HoldsWhereWithin(std::uint32_t offset) const { return !Within(offset) || Holds(offset); }

    // The last entry of the directory with the tag: the toolkit keeps the
    // last of entries that repeat a tag.
    std::optional<qsizetype> Last(std::uint32_t offset, std::uint16_t tag) const {
        std::optional<qsizetype> found;
        std::uint32_t const count = *Read(exif, offset, 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            qsizetype const e = qsizetype(offset) + 2 + qsizetype(i) * 12;
            if (*Read(exif, e, 2) == tag) found = e;
        }
        return found;
    }

    // Where the entry's one long value points; none for another type or count.
    std::optional<std::uint32_t> Pointer(std::optional<qsizetype> entry) const {
        if (!entry || *Read(exif, *entry + 2, 2) != 4 || *Read(exif, *entry + 4, 4) != 1) {
            return std::nullopt;
        }
        return Read(exif, *entry + 8, 4);
    }

    std::uint32_t Next(std::uint32_t offset) const {
        return *Read(exif, offset + 2 + *Read(exif, offset, 2) * 12, 4);
    }

private:
    bool Within(std::uint32_t offset) const {
        return offset >= 8 && qsizetype(offset) <= exif.size() - 6;
    }

    QByteArray const& exif;
};

}  // namespace

ExifOrientation OrientationOfExif(QByteArray const& exif) {
    ExifOrientation damaged;
    damaged.damaged = true;
    if (exif.isEmpty()) return {};
    if (exif.size() < 8) return damaged;
    if (!exif.startsWith(QByteArray("MM\0*", 4)) && !exif.startsWith(QByteArray("II*\0", 4))) {
        return damaged;
    }
    std::uint32_t const first = *Read(exif, 4, 4);
    if (first == 0) return {};
    ToolkitDirectories const directories(exif);
    if (!directories.Holds(first)) return damaged;
    // The toolkit reads the next directory, the Exif, GPS and interoperability
    // directories too, and refuses the block for any of them it cannot hold.
    if (!directories.HoldsWhereWithin(directories.Next(first))) return damaged;
    std::optional<std::uint32_t> const exifDirectory =
        directories.Pointer(directories.Last(first, kExifDirectoryTag));
    if (exifDirectory) {
        if (!directories.Holds(*exifDirectory)) return damaged;
        std::optional<std::uint32_t> const interoperability =
            directories.Pointer(directories.Last(*exifDirectory, kInteroperabilityTag));
        if (interoperability && !directories.HoldsWhereWithin(*interoperability)) return damaged;
    }
    std::optional<std::uint32_t> const gps =
        directories.Pointer(directories.Last(first, kGpsDirectoryTag));
    if (gps && !directories.HoldsWhereWithin(*gps)) return damaged;

    std::optional<qsizetype> const e = directories.Last(first, kOrientationTag);
    if (!e || *Read(exif, *e + 4, 4) != 1) return {};
    // One value of an integer type, whatever it is, held in the entry itself.
    std::uint32_t const type = *Read(exif, *e + 2, 2);
    int const size = type == 1 || type == 6   ? 1
                     : type == 3 || type == 8 ? 2
                     : type == 4 || type == 9 ? 4
                                              : 0;
    if (size == 0) return {};
    std::uint32_t const value = *Read(exif, *e + 8, size);
    ExifOrientation read;
    read.orientation = type == 6   ? int(std::int8_t(value))
                       : type == 8 ? int(std::int16_t(value))
                                   : int(value);
    return read;
}

bool IsBigEndianExif(QByteArray const& exif) {
    return exif.startsWith(QByteArray("MM\0*", 4));
}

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
            qsizetype const from = *n <= 4 ? e + 8 : qsizetype(*value);
            if (from < 0 || from > exif.size() - qsizetype(*n)) continue;
            QByteArray text = exif.mid(from, qsizetype(*n));
            text.truncate(text.indexOf('\0') < 0 ? text.size() : text.indexOf('\0'));
            if (!text.isEmpty()) links.cameraTexts.emplace_back(std::uint16_t(*tag), text);
        }
    }
    return links;
}
