/*
 * Splits an XMP packet over APP1 markers for writing, and finds, measures and rejoins such markers
 * when reading. To write, the JpegXmpMarkers constructor calls Split when the packet is too big
 * for one marker or extended data is given, hashes the extended packet, puts that GUID into the
 * main packet and cuts the extended one into chunks. To read, FindJpegXmp gathers views of the
 * markers, ExtendedXmpGuid takes the GUID from the main packet, and ExtendedXmp orders the chunks
 * that carry it. Results are largely views, so the bytes behind them must outlive them.
 */
#include "host/JpegXmp.h"

#include <exempi/xmpconsts.h>

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <utility>

#include "host/JpegMarker.h"
#include "host/XmpHandles.h"
#include "host/XmpRouting.h"
#include "platform/RegularFile.h"

namespace {

// The length is given because the signature ends in a zero byte, which belongs to the 35 bytes
// compared and written.
QByteArray const kExtensionSignature("http://ns.adobe.com/xmp/extension/\0", 35);
constexpr qsizetype kGuidLength = 32;
constexpr qsizetype kMaxMainPacket = kJpegMaxMarkerBody - 29;
// What is left of a body after the signature, the GUID and two four-byte numbers: 65533 - 35 - 32
// - 8 = 65458 bytes.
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

// Walks the nodes of the packet and sums them by top-level property, so that Split can move whole
// properties by size. Gives an empty list when no iterator can be made.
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
        // Cuts a node's path down to its property: "dc:title[1]/?xml:lang" counts towards
        // "dc:title". Nodes are added to the last entry, which relies on those of one property
        // following one another.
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

// The GUID goes in before serialising, so the packet measured is the one written. When the result
// with 2048 is over the limit, it is made again with 0, the setting Split tested the fit with.
std::string MainPacket(XmpPtr main, std::string const& guid) {
    xmp_set_property(main, kXmpNoteNamespace, kHasExtendedXmp, guid.c_str(), 0);
    std::string packet = SerialiseXmp(main, XMP_SERIAL_USECOMPACTFORMAT, 2048);
    if (qsizetype(packet.size()) > kMaxMainPacket) {
        packet = SerialiseXmp(main, XMP_SERIAL_USECOMPACTFORMAT, 0);
    }
    return packet;
}

// A packet held in pieces, in order.
using PacketPieces = std::vector<std::string_view>;

// Feeding the pieces in order gives the same MD5 as the joined packet would. Its 16 bytes become
// 32 uppercase hex digits, which is kGuidLength.
std::string Guid(PacketPieces const& extended) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (std::string_view const piece : extended) {
        md5.addData(QByteArrayView(piece.data(), qsizetype(piece.size())));
    }
    return md5.result().toHex().toUpper().toStdString();
}

// The packet split in two: a main packet that fits one marker with the
// GUID it will hold, and the rest; null when it cannot be split so.
std::pair<XmpHandle, XmpHandle> Split(std::string const& packet) {
    XmpHandle const full = ParseXmp(packet);
    if (!full) return {};
    // The largest properties move out first, the important ones last.
    std::vector<Property> properties = TopLevelProperties(full.get());
    // Pinned properties are taken off the list, so no number of moves can remove them from the
    // main packet.
    std::erase_if(properties, IsPinned);
    std::stable_sort(properties.begin(), properties.end(),
                     [](Property const& a, Property const& b) {
                         // Where just one of the two is important, the other sorts first;
                         // otherwise the larger does. A 50-byte dc:title thus stays longer than a
                         // 10-byte ordinary property.
                         return a.important != b.important ? b.important : a.size > b.size;
                     });
    // As long as a real GUID, so that the size tested here still holds once MainPacket sets the
    // true one.
    std::string const placeholder(kGuidLength, '0');
    auto fits = [&](std::size_t moved) {
        XmpHandle const main = Without(packet, properties.begin(), properties.begin() + moved);
        if (!main) return false;
        xmp_set_property(main.get(), kXmpNoteNamespace, kHasExtendedXmp, placeholder.c_str(), 0);
        std::string const text = SerialiseXmp(main.get(), XMP_SERIAL_USECOMPACTFORMAT, 0);
        return !text.empty() && qsizetype(text.size()) <= kMaxMainPacket;
    };
    // Compact form alone may bring the packet under the limit, and then nothing has to move.
    if (fits(0)) return {ParseXmp(packet), XmpHandle(xmp_new_empty())};
    // Moving more never makes the main packet larger: the fewest that fit.
    std::size_t low = 1;
    // Binary search in which high is known to fit and everything below low is known not to. With 8
    // properties of which 3 must go, it tries 4 (fits), 2 (does not) and 3 (fits), and ends at 3.
    // Each try parses and serialises the packet anew, so few tries matter.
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
    // The two calls delete opposite parts of the sorted list, so each listed property ends up in
    // exactly one packet.
    XmpHandle main = Without(packet, properties.begin(), properties.begin() + high);
    XmpHandle rest = Without(packet, properties.begin() + high, properties.end());
    if (!main || !rest) return {};
    // Pinned properties are not in the list, so Without left them in both packets; here they go
    // from the rest.
    xmp_delete_property(rest.get(), NS_XAP, "xmp:CreatorTool");
    xmp_delete_property(rest.get(), NS_TIFF, "tiff:Orientation");
    return {std::move(main), std::move(rest)};
}

// The descriptions of a packet, to be put together with others.
std::string DescriptionsOf(std::string const& packet) {
    XmpParts parts;
    // Routing every property to kMain gathers all descriptions in one string. An empty packet, or
    // any outcome but kDone, gives an empty string.
    if (packet.empty() ||
        RouteXmpProperties(
            packet, [](XmpPropertyName const&, std::size_t) { return XmpPart::kMain; }, 0, parts) !=
            XmpRouted::kDone) {
        return std::string();
    }
    return std::move(parts.main);
}

// Reads four bytes unchecked: the caller must know they are there, as IsExtensionMarker makes sure
// for FindJpegXmp.
std::uint32_t ChunkNumberAt(std::string_view bytes, std::size_t at) {
    return qFromBigEndian<std::uint32_t>(bytes.data() + at);
}

// A marker whose body begins as an extension marker's does.
bool StartsAsExtensionMarker(int marker, std::string_view body) {
    return marker == 0xe1 && body.substr(0, std::size_t(kExtensionSignature.size())) ==
                                 JpegBytesView(kExtensionSignature);
}

// A file read for a walk over its markers in pieces of 64 KiB, so that even
// a file of millions of tiny markers takes few reads.
class JpegMarkerFileBytes {
public:
    explicit JpegMarkerFileBytes(platform::RegularFile const& file) : file(file) {}
    std::uint64_t Size() const { return std::uint64_t(std::max<qint64>(file.Size(), 0)); }
    std::string_view At(std::uint64_t offset, std::size_t count) {
        // Refills from offset whenever the range asked for is not wholly held, which overwrites
        // the buffer: a view from an earlier call is good only until then. A failed read leaves
        // nothing held and gives an empty view, which the marker walk takes for the end of the
        // file.
        if (offset < from || offset + count > from + held) {
            from = offset;
            qint64 const got = file.ReadAt(qint64(offset), buffer.data(), qint64(buffer.size()));
            held = got > 0 ? std::size_t(got) : 0;
        }
        std::size_t const within = std::size_t(offset - from);
        return within < held
                   ? std::string_view(buffer.data() + within, std::min(count, held - within))
                   : std::string_view();
    }

private:
    platform::RegularFile const& file;
    std::vector<char> buffer = std::vector<char>(std::size_t{1} << 16);
    std::uint64_t from = 0;
    std::size_t held = 0;
};

bool IsExtensionMarker(int marker, std::string_view body) {
    // At least 35 + 32 + 8 = 75 bytes, so the GUID and both numbers can be read without further
    // checks.
    return StartsAsExtensionMarker(marker, body) &&
           body.size() >= std::size_t(kExtensionSignature.size()) + kGuidLength + 8;
}

bool IsMainXmpMarker(int marker, std::string_view body) {
    return marker == 0xe1 && body.substr(0, std::size_t(kJpegXmpSignature.size())) ==
                                 JpegBytesView(kJpegXmpSignature);
}

}  // namespace

// The bodies view this object's own strings as well as extended, so neither may change or go away
// while they are in use.
JpegXmpMarkers::JpegXmpMarkers(std::string const& packet, std::string_view extended) {
    std::string_view const signature = JpegBytesView(kJpegXmpSignature);
    if (extended.empty()) {
        if (packet.empty()) return;
        if (qsizetype(packet.size()) <= kMaxMainPacket) {
            main = packet;
            bodies.push_back({signature, main});
            return;
        }
    }
    auto [mainXmp, rest] = packet.empty()
                               ? std::pair(XmpHandle(xmp_new_empty()), XmpHandle(xmp_new_empty()))
                               : Split(packet);
    // A packet that cannot be split leaves bodies empty: no XMP marker at all rather than part of
    // one.
    if (!mainXmp || !rest) return;
    moved = DescriptionsOf(
        SerialiseXmp(rest.get(), XMP_SERIAL_USECOMPACTFORMAT | XMP_SERIAL_OMITPACKETWRAPPER, 0));
    // The extended packet is never put together whole: its markers take it
    // piece by piece where it lies.
    PacketPieces const whole{kXmpHead, moved, extended, kXmpTail};
    // The main packet names the extended one by its hash, so the extended one must be settled
    // first.
    std::string const guid = Guid(whole);
    main = MainPacket(mainXmp.get(), guid);
    bodies.push_back({signature, main});
    std::size_t length = 0;
    for (std::string_view const piece : whole) length += piece.size();
    // Rounded up: 65458 bytes take one chunk, 65459 take two.
    std::size_t const count = (length + kChunkLength - 1) / kChunkLength;
    std::size_t const headerLength = std::size_t(kExtensionSignature.size()) + kGuidLength + 8;
    // Filled before any view of it is taken, which a reallocation would move.
    headers.reserve(count * headerLength);
    for (std::size_t offset = 0; offset < length; offset += kChunkLength) {
        char numbers[8];
        // Each chunk repeats the GUID and the full length; its offset alone differs, 0, 65458,
        // 130916 and so on.
        qToBigEndian(std::uint32_t(length), numbers);
        qToBigEndian(std::uint32_t(offset), numbers + 4);
        headers += JpegBytesView(kExtensionSignature);
        headers += guid;
        headers.append(numbers, 8);
    }
    // This place in the pieces carries over from one chunk to the next, as a chunk may end inside
    // a piece or span several. An empty piece is stepped over, since within already equals its
    // size.
    auto piece = whole.begin();
    std::size_t within = 0;
    for (std::size_t i = 0; i < count; ++i) {
        JpegMarkerBody body{std::string_view(headers).substr(i * headerLength, headerLength)};
        for (std::size_t left = std::min<std::size_t>(kChunkLength, length - i * kChunkLength);
             left > 0;) {
            if (within == piece->size()) {
                ++piece;
                within = 0;
                continue;
            }
            std::size_t const n = std::min(left, piece->size() - within);
            body.push_back(piece->substr(within, n));
            within += n;
            left -= n;
        }
        bodies.push_back(std::move(body));
    }
}

JpegXmpSegments FindJpegXmp(QByteArray const& file) {
    JpegXmpSegments found;
    std::size_t const header = std::size_t(kExtensionSignature.size());
    JpegBytesInMemory bytes{JpegBytesView(file)};
    ForEachJpegHeaderSegment(bytes, [&](JpegSegment const& s) {
        std::string_view const body = bytes.file.substr(s.body, s.length);
        if (IsExtensionMarker(s.marker, body)) {
            // Chunks are kept as found, in file order; ExtendedXmp checks their offsets and
            // lengths later.
            found.chunks.push_back({body.substr(header, kGuidLength),
                                    ChunkNumberAt(body, header + kGuidLength),
                                    ChunkNumberAt(body, header + kGuidLength + 4),
                                    body.substr(header + kGuidLength + 8)});
        } else if (IsMainXmpMarker(s.marker, body) && found.main.empty()) {
            found.main = body.substr(std::size_t(kJpegXmpSignature.size()));
        }
        return true;
    });
    return found;
}

std::uint64_t JpegXmpBytes(platform::RegularFile const& file) {
    JpegMarkerFileBytes bytes(file);
    std::uint64_t xmp = 0;
    // Enough of each body to tell its signature. As this is shorter than the 75 bytes
    // IsExtensionMarker asks for, the looser StartsAsExtensionMarker is used below; the whole body
    // is counted, signature included.
    std::size_t const longest =
        std::size_t(std::max(kExtensionSignature.size(), kJpegXmpSignature.size()));
    ForEachJpegHeaderSegment(bytes, [&](JpegSegment const& s) {
        std::string_view const head = bytes.At(s.body, std::min<std::uint64_t>(s.length, longest));
        if (StartsAsExtensionMarker(s.marker, head) || IsMainXmpMarker(s.marker, head)) {
            xmp += s.length;
        }
        return true;
    });
    return xmp;
}

// Gives an empty string when the packet does not parse or names no extended packet, which
// ExtendedXmp answers with no pieces.
std::string ExtendedXmpGuid(std::string_view mainPacket) {
    XmpHandle const xmp = ParseXmp(std::string(mainPacket));
    XmpStringHandle const guid(xmp_string_new());
    if (!xmp || !guid ||
        !xmp_get_property(xmp.get(), kXmpNoteNamespace, kHasExtendedXmp, guid.get(), nullptr)) {
        return std::string();
    }
    return xmp_string_cstr(guid.get());
}

std::vector<std::string_view> ExtendedXmp(JpegXmpSegments const& segments, std::string_view guid) {
    if (guid.empty()) return {};
    std::vector<JpegXmpSegments::Chunk> chunks;
    for (JpegXmpSegments::Chunk const& c : segments.chunks) {
        if (c.guid != guid) continue;
        if (!chunks.empty() && c.length != chunks.front().length) return {};
        // Added in 64 bits, so a large offset cannot wrap round and pass.
        if (std::uint64_t(c.offset) + c.bytes.size() > c.length) return {};
        chunks.push_back(c);
    }
    if (chunks.empty()) return {};
    std::stable_sort(chunks.begin(), chunks.end(),
                     [](auto const& a, auto const& b) { return a.offset < b.offset; });
    // In order, each piece what its chunk adds to those before it.
    std::vector<std::string_view> pieces;
    std::size_t covered = 0;
    for (JpegXmpSegments::Chunk const& c : chunks) {
        // A gap ends it with nothing. Overlaps are trimmed: after bytes 0 to 100, a chunk of 80 to
        // 150 gives its bytes from 20 on, and a repeated chunk adds none.
        if (c.offset > covered) return {};
        std::size_t const end = c.offset + c.bytes.size();
        if (end > covered) pieces.push_back(c.bytes.substr(covered - c.offset));
        covered = std::max(covered, end);
    }
    // Chunks missing at the end leave covered short of the length they all declare.
    if (covered != chunks.front().length) return {};
    return pieces;
}

// Builds a small JPEG without image data: a start marker, the APP1 and APP13 segments, and an end
// marker. Extension markers are left out, and the main packet too unless mainPacket is set.
QByteArray JpegHeaderForToolkit(QByteArray const& file, bool mainPacket) {
    QByteArray header("\xff\xd8", 2);
    JpegBytesInMemory bytes{JpegBytesView(file)};
    ForEachJpegHeaderSegment(bytes, [&](JpegSegment const& s) {
        std::string_view const body = bytes.file.substr(s.body, s.length);
        // The toolkit reads nothing of the others, each with calls of its own.
        bool const read = s.marker == 0xe1 || s.marker == 0xed;
        if (read && !IsExtensionMarker(s.marker, body) &&
            (mainPacket || !IsMainXmpMarker(s.marker, body))) {
            // Copied from the marker itself, so its two bytes and the two of its length come
            // along: the body's length plus 4.
            header.append(file.constData() + s.start, qsizetype(s.body + s.length - s.start));
        }
        return true;
    });
    header.append("\xff\xd9", 2);
    return header;
}
