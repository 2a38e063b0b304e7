#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

// The orientation an XMP packet records (its top-level tiff:Orientation),
// read as the XMP toolkit reads it from the same bytes, in pieces as they
// come, in time in proportion to the packet's size and in bounded memory:
// the toolkit's parse holds the whole packet as a tree, many times its size,
// and takes minutes over a packet of 100 MB.
//
// The bytes are mended as the toolkit mends them (XmpTextMend) and parsed by
// expat with namespaces, to the end of the packet: a packet that is not
// well-formed XML anywhere, even after the property, declares a document type
// or is cut short records none, as the toolkit takes nothing from it; its RDF
// is read as the toolkit reads it (XmpRdfReading), so RDF the toolkit refuses
// records none either. A packet past bounds that no photo's packet comes near
// (the parser's memory, the depth of its elements, the names of the
// properties of its open structures) records none.
class XmpOrientationLook {
public:
    // Where the packet ends.
    enum class End {
        // With the last byte it is fed, as the packet of a file's own block
        // (a JPEG marker, a PNG chunk, a GIF extension) does.
        kBytes,
        // With the trailer <?xpacket end="w"?> (or "r"), as a packet a file
        // holds among other bytes does: it must start with the header
        // <?xpacket begin="..." id="W5M0MpCehiHzreSzNTczkc9d"?>, and what
        // follows the trailer is no part of it.
        kTrailer,
    };

    XmpOrientationLook();
    explicit XmpOrientationLook(End end);
    ~XmpOrientationLook();
    XmpOrientationLook(XmpOrientationLook const&) = delete;
    XmpOrientationLook& operator=(XmpOrientationLook const&) = delete;

    // The packet's next bytes.
    void Feed(char const* data, std::size_t size);
    // True once no byte fed later can change what it records: the packet is
    // refused, or its trailer has passed. What follows need not be read.
    bool Ended() const;
    // What the packet records, once it has been fed all its bytes (this ends
    // it); none where it records none.
    std::optional<int> Orientation() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The same for a whole packet at once.
std::optional<int> XmpOrientation(std::string_view packet);
