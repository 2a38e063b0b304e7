#include "host/JpegXmp.h"

#include <exempi/xmpconsts.h>

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "host/JpegMarker.h"
#include "host/XmpHandles.h"

namespace {

QByteArray const kExtensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr qsizetype kGuidLength = 32;
constexpr qsizetype kMaxMainPacket = kJpegMaxMarkerBody - 29;
constexpr qsizetype kChunkLength = kJpegMaxMarkerBody - 35 - kGuidLength - 8;
char const kXmpNoteNamespace[] = "http://ns.adobe.com/xmp/note/";
char const kHasExtendedXmp[] = "HasExtendedXMP";

// A top-level property with the bytes its nodes take, roughly.
struct Property {
    std::string schema;
    std::string name;
    std::size_t size = 0;
    bool important = false;
};

// What readers that know no extended XMP should still see: the last
// properties to leave the main packet.
bool IsImportant(std::string const& schema, std::string const& name) {
    return schema == NS_DC && (name == "dc:title" || name == "dc:description");
}

// Never leaves the main packet: what this system writes into every copy.
bool IsPinned(Property const& p) {
    return (p.schema == NS_XAP && p.name == "xmp:CreatorTool") ||
           (p.schema == NS_TIFF && p.name == "tiff:Orientation");
}

std::vector<Property> TopLevelProperties(XmpPtr xmp) {
    std::vector<Property> properties;
    XmpIteratorPtr const it = xmp_iterator_new(xmp, nullptr, nullptr, XMP_ITER_PROPERTIES);
    if (!it) return properties;
    XmpStringHandle const schema(xmp_string_new());
    XmpStringHandle const path(xmp_string_new());
    XmpStringHandle const value(xmp_string_new());
    std::uint32_t options = 0;
    while (xmp_iterator_next(it, schema.get(), path.get(), value.get(), &options)) {
        std::string const p = xmp_string_cstr(path.get());
        if (p.empty()) continue;
        std::string const s = xmp_string_cstr(schema.get());
        std::string const top = p.substr(0, p.find_first_of("[/?"));
        if (properties.empty() || properties.back().schema != s || properties.back().name != top) {
            properties.push_back({s, top, 0, IsImportant(s, top)});
        }
        properties.back().size += p.size() + xmp_string_len(value.get()) + 16;
    }
    xmp_iterator_free(it);
    return properties;
}

// The packet parsed without the given properties. Parsed afresh: the
// toolkit's copies share their properties with the original.
XmpHandle Without(std::string const& packet, std::vector<Property>::const_iterator from,
                  std::vector<Property>::const_iterator to) {
    XmpHandle copy = ParseXmp(packet);
    if (!copy) return copy;
    for (auto p = from; p != to; ++p) {
        xmp_delete_property(copy.get(), p->schema.c_str(), p->name.c_str());
    }
    return copy;
}

std::string MainPacket(XmpPtr main, std::string const& guid) {
    xmp_set_property(main, kXmpNoteNamespace, kHasExtendedXmp, guid.c_str(), 0);
    std::string packet = SerialiseXmp(main, XMP_SERIAL_USECOMPACTFORMAT, 2048);
    if (qsizetype(packet.size()) > kMaxMainPacket) {
        packet = SerialiseXmp(main, XMP_SERIAL_USECOMPACTFORMAT, 0);
    }
    return packet;
}

std::string Guid(std::string const& extended) {
    return QCryptographicHash::hash(QByteArray::fromStdString(extended), QCryptographicHash::Md5)
        .toHex()
        .toUpper()
        .toStdString();
}

void AppendBigEndian(QByteArray& bytes, std::uint32_t value) {
    char b[4];
    qToBigEndian(value, b);
    bytes.append(b, 4);
}

std::vector<QByteArray> Markers(std::string const& main, std::string const& extended,
                                std::string const& guid) {
    std::vector<QByteArray> markers{kJpegXmpSignature + QByteArray::fromStdString(main)};
    for (std::size_t offset = 0; offset < extended.size(); offset += kChunkLength) {
        QByteArray body = kExtensionSignature + QByteArray::fromStdString(guid);
        AppendBigEndian(body, std::uint32_t(extended.size()));
        AppendBigEndian(body, std::uint32_t(offset));
        body.append(extended.data() + offset,
                    qsizetype(std::min<std::size_t>(kChunkLength, extended.size() - offset)));
        markers.push_back(body);
    }
    return markers;
}

}  // namespace

std::vector<QByteArray> JpegXmpMarkers(std::string const& packet) {
    if (packet.empty()) return {};
    if (qsizetype(packet.size()) <= kMaxMainPacket) {
        return {kJpegXmpSignature + QByteArray::fromStdString(packet)};
    }
    XmpHandle const full = ParseXmp(packet);
    if (!full) return {};
    // The largest properties move out first, the important ones last.
    std::vector<Property> properties = TopLevelProperties(full.get());
    std::erase_if(properties, IsPinned);
    std::stable_sort(properties.begin(), properties.end(),
                     [](Property const& a, Property const& b) {
                         return a.important != b.important ? b.important : a.size > b.size;
                     });
    std::string const placeholder(kGuidLength, '0');
    auto fits = [&](std::size_t moved) {
        XmpHandle const main = Without(packet, properties.begin(), properties.begin() + moved);
        if (!main) return false;
        xmp_set_property(main.get(), kXmpNoteNamespace, kHasExtendedXmp, placeholder.c_str(), 0);
        std::string const text = SerialiseXmp(main.get(), XMP_SERIAL_USECOMPACTFORMAT, 0);
        return !text.empty() && qsizetype(text.size()) <= kMaxMainPacket;
    };
    // Moving more never makes the main packet larger: the fewest that fit.
    std::size_t low = 1;
    std::size_t high = properties.size();
    if (properties.empty() || !fits(high)) return {};
    while (low < high) {
        std::size_t const mid = low + (high - low) / 2;
        if (fits(mid)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    XmpHandle const main = Without(packet, properties.begin(), properties.begin() + high);
    XmpHandle const rest = Without(packet, properties.begin() + high, properties.end());
    if (!main || !rest) return {};
    xmp_delete_property(rest.get(), NS_XAP, "xmp:CreatorTool");
    xmp_delete_property(rest.get(), NS_TIFF, "tiff:Orientation");
    std::string const extended =
        SerialiseXmp(rest.get(), XMP_SERIAL_USECOMPACTFORMAT | XMP_SERIAL_OMITPACKETWRAPPER, 0);
    if (extended.empty()) return {};
    std::string const guid = Guid(extended);
    return Markers(MainPacket(main.get(), guid), extended, guid);
}
