#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// A name as the XML parser resolved it; no namespace where uri is empty.
struct XmpName {
    std::string_view uri;
    std::string_view local;
};

// XML's white space: what may stand between markup without being text.
bool IsXmlBlank(char c);

struct XmpAttribute {
    XmpName name;
    std::string_view value;
};

// The tiff:Orientation of a packet's RDF, read from the events of its
// well-formed XML as the XMP toolkit reads the same XML: the rdf:RDF it
// takes for the packet's root; its top-level rdf:Description elements and
// their properties at every depth, refusing the whole packet for any RDF the
// toolkit refuses (a property given twice, an rdf:about that differs from
// another's, rdf:parseType Literal, an element in no namespace, text or an
// <?xpacket?> where properties belong, and the rest); the property as a
// simple value read as the toolkit reads an integer. Holds the names of the
// properties of the structures open, nothing of their values but the
// orientation's; beyond a bound no photo's packet comes near, it refuses.
class XmpRdfReading {
public:
    XmpRdfReading();
    ~XmpRdfReading();
    XmpRdfReading(XmpRdfReading const&) = delete;
    XmpRdfReading& operator=(XmpRdfReading const&) = delete;

    void StartElement(XmpName name, std::vector<XmpAttribute> const& attributes);
    void EndElement();
    void Text(std::string_view text);
    // An <?xpacket?> instruction within an element: the toolkit keeps it as
    // a node of the element's content.
    void PacketInstruction();

    // False once it holds more than it is allowed.
    bool WithinBounds() const;
    // After the last event: none where the packet records none, or the
    // toolkit refuses it.
    std::optional<int> Orientation() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
