/*
 * Checks the text that displayPropertyValues makes of an XMP packet: one line for each value, in
 * an order that does not follow the packet's, and nothing for input without properties or that is
 * no XMP.
 */
#include <gtest/gtest.h>

#include "host/XmpListing.h"

namespace {

// The properties go in as they are, so they must be well-formed XML and keep to the prefixes
// declared here, or declare their own.
std::string Packet(std::string const& properties) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" "
           "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\">" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

TEST(XmpListing, ListsWhatThePacketSaysInItsOrder) {
    std::string const packet = Packet(
        "<xmp:MetadataDate>2026-12-12T10:00:00Z</xmp:MetadataDate>"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li>"
        "<rdf:li xml:lang=\"fr-FR\">Le port</rdf:li><rdf:li xml:lang=\"de\">Hafen</rdf:li>"
        "<rdf:li xml:lang=\"en-GB\">Harbour</rdf:li></rdf:Alt></dc:title>"
        "<dc:subject><rdf:Bag><rdf:li>boats</rdf:li><rdf:li>dawn</rdf:li></rdf:Bag></dc:subject>"
        "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bo</rdf:li></rdf:Seq></dc:creator>"
        "<tiff:Orientation>6</tiff:Orientation>"
        "<exif:PixelYDimension>30</exif:PixelYDimension>"
        "<exif:PixelXDimension>40</exif:PixelXDimension>"
        "<xmp:CreatorTool>Tarnwick Velmo</xmp:CreatorTool>");
    // MetadataDate comes first in the packet and last in the listing. Arrays give a line for each
    // item, in the array's own order. Of the four titles only en-GB and fr-FR are listed, en-GB
    // first although it stands last in the packet.
    EXPECT_EQ(displayPropertyValues(packet).toStdString(),
              "CreatorTool: Tarnwick Velmo\n"
              "PixelXDimension: 40\n"
              "PixelYDimension: 30\n"
              "Orientation: 6\n"
              "creator: Ann\n"
              "creator: Bo\n"
              "subject: boats\n"
              "subject: dawn\n"
              "title en-GB: Harbour\n"
              "title fr-FR: Le port\n"
              "MetadataDate: 2026-12-12T10:00:00Z\n");
}

TEST(XmpListing, LeavesOutWhatIsMissing) {
    // A property that the packet lacks gets no line at all, not a label without a value.
    EXPECT_EQ(displayPropertyValues(Packet("<tiff:Orientation>1</tiff:Orientation>")).toStdString(),
              "Orientation: 1\n");
    EXPECT_TRUE(displayPropertyValues(Packet("")).isEmpty());
    EXPECT_TRUE(displayPropertyValues("not xmp").isEmpty());
    EXPECT_TRUE(displayPropertyValues("").isEmpty());
}

}  // namespace
