#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

// The orientation an XMP packet records (its top-level tiff:Orientation),
// found by reading the packet once, front to back, in pieces as they come,
// holding a few short names and values whatever its size: the toolkit's
// parse holds the whole packet as a tree, many times its size, and takes
// minutes over a packet of 100 MB.
//
// It answers what the toolkit answers for every well-formed packet: the
// property as an attribute of an rdf:Description of the packet's rdf:RDF (the
// first one, bare or within x:xmpmeta) or as its element, its value as text
// or as rdf:value, read as the toolkit reads an integer (blanks around it,
// a sign, 0x for hexadecimal, within 32 bits). A packet that records it
// twice, in another form, declares a document type or is cut short records
// none. It checks no more of the XML than it needs, so a damaged packet may
// answer where the toolkit would refuse the whole.
class XmpOrientationLook {
public:
    XmpOrientationLook();
    ~XmpOrientationLook();
    XmpOrientationLook(XmpOrientationLook const&) = delete;
    XmpOrientationLook& operator=(XmpOrientationLook const&) = delete;

    // The packet's next bytes.
    void Feed(char const* data, std::size_t size);
    // True once the packet's outermost element has ended: what follows is no
    // part of it, and is not read.
    bool Ended() const;
    // What the packet records; none where it records none, or has not
    // ended yet.
    std::optional<int> Orientation() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The same for a whole packet at once.
std::optional<int> XmpOrientation(std::string_view packet);
