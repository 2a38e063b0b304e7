#pragma once

#include <QByteArray>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/JpegMarker.h"

namespace platform {
class RegularFile;
}

// XMP in JPEG files. One APP1 marker holds at most 65,533 bytes, so a larger
// packet is split the standard way: a main packet that fits one marker and
// names the rest by its GUID (xmpNote:HasExtendedXMP), and the rest in
// extension markers of numbered chunks.

// What opens the APP1 marker that holds a JPEG's XMP packet, its NUL
// included.
inline QByteArray const kJpegXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);

// The APP1 markers that carry a packet in a JPEG file, together with the
// descriptions of properties kept apart for an extended packet
// (XmpRouting.h): the body of each, signature included, in pieces that are
// shared with the packets rather than copied (extended must outlive the
// object). None when there is nothing to carry or the packet cannot be split.
class JpegXmpMarkers {
public:
    explicit JpegXmpMarkers(std::string const& packet, std::string_view extended = {});
    JpegXmpMarkers(JpegXmpMarkers const&) = delete;
    JpegXmpMarkers& operator=(JpegXmpMarkers const&) = delete;

    std::vector<JpegMarkerBody> const& Bodies() const { return bodies; }

private:
    // The main packet, the descriptions moved out of it, and the headers of
    // the extension markers one after another.
    std::string main;
    std::string moved;
    std::string headers;
    std::vector<JpegMarkerBody> bodies;
};

// The XMP markers of a JPEG file in memory, found among the markers before
// its image data and not copied: views into the file.
struct JpegXmpSegments {
    // The first main packet; empty when there is none.
    std::string_view main;
    // A piece of an extended packet.
    struct Chunk {
        std::string_view guid;
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        std::string_view bytes;
    };
    std::vector<Chunk> chunks;
};
JpegXmpSegments FindJpegXmp(QByteArray const& file);

// The bytes the bodies of a JPEG file's XMP markers take, main and extension
// together, read from its markers alone.
std::uint64_t JpegXmpBytes(platform::RegularFile const& file);

// The GUID by which a main packet names its extended packet; empty when it names none.
std::string ExtendedXmpGuid(std::string_view mainPacket);

// The extended packet the chunks of guid make together, as pieces in order
// (views into the file); none unless they make it whole.
std::vector<std::string_view> ExtendedXmp(JpegXmpSegments const& segments, std::string_view guid);

// The file's application markers before its image data that the XMP toolkit
// reads (APP1 and APP13: the camera's tags, Photoshop's), without its
// extension markers and, unless mainPacket, without its main packet, then its
// end: what the toolkit reads the file's camera tags (and main packet) from
// without taking in the extended packet, nor stepping over fill bytes and
// other markers with calls of its own.
QByteArray JpegHeaderForToolkit(QByteArray const& file, bool mainPacket);
