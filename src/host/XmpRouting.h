#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// XMP packets taken apart by their top-level properties and put together
// again in one streaming pass, never built into a tree: the way for packets
// far larger than the toolkit holds well (its tree takes some fifteen times
// the packet's bytes).

// Where a top-level property goes.
enum class XmpPart { kMain, kExtended, kDropped };

// A top-level property: its namespace and its local name.
struct XmpPropertyName {
    std::string_view ns;
    std::string_view name;
};

// Chooses a property's part, given the length of its text so far.
using XmpRouter = std::function<XmpPart(XmpPropertyName const& property, std::size_t bytes)>;

// Descriptions (rdf:Description elements and their like) of each part,
// every one declaring the namespaces from outside it that it uses, beyond
// those kXmpHead declares, so that the parts of several packets may be put
// together as they are within kXmpHead.
struct XmpParts {
    std::string main;
    std::string extended;
};

// What a whole packet of descriptions begins and ends with (no wrapper).
inline constexpr std::string_view kXmpHead =
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
inline constexpr std::string_view kXmpTail = "</rdf:RDF></x:xmpmeta>";

// How a packet was taken apart.
enum class XmpRouted {
    kDone,
    // Not well-formed XML, or it declares a document type.
    kNotWellFormed,
    // Its parts would take more than XmpPartsBytesAtMost of its size: many
    // descriptions each using namespaces of long names declared outside them.
    kTooLarge,
    // Past a bound below that no photo's packet comes near, whatever its
    // bytes, found where the parser meets it: elements nested deeper, more
    // elements, an element of more attributes (namespace declarations among
    // them), or reading it would take more memory (the XML parser's, with the
    // namespaces the routing keeps).
    kTooDeep,
    kTooManyElements,
    kTooManyAttributes,
    kTooMuchMemory,
};

inline constexpr std::size_t kXmpDepthAtMost = 256;
inline constexpr std::size_t kXmpElementsAtMost = std::size_t{1} << 23;
inline constexpr std::size_t kXmpAttributesAtMost = 65536;
// Enough for a single attribute of 64 MB (the parser holds it whole twice, each
// in a buffer up to twice its size) or millions of distinct names.
inline constexpr std::size_t kXmpReadingBytesAtMost = std::size_t{256} << 20;

// Re-serialises the descriptions of a packet, given in pieces, into parts, each top-level
// property (an element or an attribute of a description) into the part the
// router gives it, in time in proportion to the packet's length. The router
// hears a property once: as soon as its text is longer than decideWithin
// bytes, else at its end, so a property is held whole only up to that
// length. Comments and processing instructions are left out. Where the
// packet is not done, what parts then holds is not to be used. A packet
// without rdf:RDF has no properties. Where scanned is given, it is told the
// bytes the XML parser went over.
XmpRouted RouteXmpProperties(std::vector<std::string_view> const& packet, XmpRouter const& router,
                             std::size_t decideWithin, XmpParts& parts,
                             std::size_t* scanned = nullptr);
inline XmpRouted RouteXmpProperties(std::string_view packet, XmpRouter const& router,
                                    std::size_t decideWithin, XmpParts& parts) {
    return RouteXmpProperties(std::vector<std::string_view>{packet}, router, decideWithin, parts);
}

// The most bytes the parts of a packet of that many bytes may take.
std::size_t XmpPartsBytesAtMost(std::size_t packetBytes);

// A whole packet, without wrapper, of the descriptions given.
std::string XmpPacketAround(std::initializer_list<std::string_view> descriptions);

// One packet of a packet and descriptions of other properties (none of the
// packet's own); the packet as it is when there are none.
std::string XmpPacketWith(std::string const& packet, std::string_view descriptions);
