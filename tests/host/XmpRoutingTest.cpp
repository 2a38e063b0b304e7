// XMP packets taken apart by their top-level properties as they stream by:
// every property lands whole where it is sent, with its namespaces, and
// means to the toolkit what it meant in the packet.
#include <exempi/xmpconsts.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/PhotoFiles.h"
#include "host/XmpRouting.h"

namespace velmo::test {
namespace {

char const kLab[] = "http://example.com/ns/lab/1.0/";
char const kDefault[] = "http://example.com/ns/default/";

// Properties as elements and as attributes, in two descriptions, one of
// them declaring its own namespaces, one of them in a default namespace,
// arrays, a structure and language alternatives among them.
std::string const kPacket =
    "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><!-- a comment -->"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
    " <rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" tiff:Make=\"VelmoCamera\" "
    "xmp:CreatorTool=\"Someone Else\">\n"
    "  <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li>"
    "<rdf:li xml:lang=\"fr\">Le port</rdf:li></rdf:Alt></dc:title>\n"
    "  <dc:subject><rdf:Bag><rdf:li>boats</rdf:li><rdf:li>dawn</rdf:li></rdf:Bag></dc:subject>\n"
    "  <tiff:Orientation>6</tiff:Orientation>\n"
    " </rdf:Description>\n"
    " <rdf:Description rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\">"
    "<lab:probe rdf:parseType=\"Resource\"><lab:depth>12</lab:depth><lab:site>North</lab:site>"
    "</lab:probe><reading xmlns=\"http://example.com/ns/default/\">41</reading>"
    "</rdf:Description>\n"
    "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

struct Expected {
    char const* ns;
    char const* path;
    char const* value;
};

Expected const kProperties[] = {
    {NS_TIFF, "Make", "VelmoCamera"},  {NS_XAP, "CreatorTool", "Someone Else"},
    {NS_DC, "title[1]", "Harbour"},    {NS_DC, "subject[2]", "dawn"},
    {NS_TIFF, "Orientation", "6"},     {kLab, "probe/lab:depth", "12"},
    {kLab, "probe/lab:site", "North"}, {kDefault, "reading", "41"},
};

XmpPart PartOf(std::string_view name) {
    if (name == "title" || name == "Make" || name == "probe") return XmpPart::kMain;
    if (name == "Orientation") return XmpPart::kDropped;
    return XmpPart::kExtended;
}

XmpRouter ByName() {
    return [](XmpPropertyName const& p, std::size_t) { return PartOf(p.name); };
}

TEST(XmpRouting, EveryPropertyLandsWholeWhereItIsSent) {
    for (Expected const& e : kProperties) ASSERT_EQ(XmpText(kPacket, e.ns, e.path), e.value);
    XmpParts parts;
    ASSERT_EQ(XmpRouted::kDone, RouteXmpProperties(kPacket, ByName(), 0, parts));
    std::string const main = XmpPacketAround({parts.main});
    std::string const extended = XmpPacketAround({parts.extended});
    for (Expected const& e : kProperties) {
        std::string const name =
            std::string(e.path).substr(0, std::string(e.path).find_first_of("[/"));
        XmpPart const part = PartOf(name);
        EXPECT_EQ(XmpText(main, e.ns, e.path), part == XmpPart::kMain ? e.value : "") << e.path;
        EXPECT_EQ(XmpText(extended, e.ns, e.path), part == XmpPart::kExtended ? e.value : "")
            << e.path;
    }
    EXPECT_EQ(parts.main.find("a comment"), std::string::npos);
    // Put together again, the parts say what the packet said.
    std::string const whole = XmpPacketAround({parts.main, parts.extended});
    for (Expected const& e : kProperties) {
        if (PartOf(std::string(e.path).substr(0, std::string(e.path).find_first_of("[/"))) ==
            XmpPart::kDropped) {
            continue;
        }
        EXPECT_EQ(XmpText(whole, e.ns, e.path), e.value) << e.path;
        EXPECT_EQ(XmpText(XmpPacketWith(main, parts.extended), e.ns, e.path), e.value) << e.path;
    }
}

// The same parts whatever pieces the packet comes in.
TEST(XmpRouting, PiecesMakeNoDifference) {
    XmpParts whole;
    ASSERT_EQ(XmpRouted::kDone, RouteXmpProperties(kPacket, ByName(), 0, whole));
    std::string_view const packet(kPacket);
    for (std::size_t cut = 1; cut < packet.size(); cut += 7) {
        XmpParts parts;
        ASSERT_EQ(XmpRouted::kDone,
                  RouteXmpProperties({packet.substr(0, cut), packet.substr(cut, 5),
                                      packet.substr(std::min(packet.size(), cut + 5))},
                                     ByName(), 0, parts))
            << cut;
        EXPECT_EQ(parts.main, whole.main) << cut;
        EXPECT_EQ(parts.extended, whole.extended) << cut;
    }
}

// Values hold every character as they did, as elements and as attributes.
TEST(XmpRouting, ValuesKeepEveryCharacter) {
    std::string const values[] = {
        "a & b < c > d", "\"quoted\" and 'quoted'", "only \"double\"",
        "only 'single'", "]]> closes CDATA",        "tab\there",
        "new\nline",     "carriage\rreturn",        "Grüße, 東京, 🙂",
        "trailing ]]",
    };
    auto escaped = [](std::string const& v) {
        std::string out;
        for (char const c : v) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\t':
                    out += "&#9;";
                    break;
                case '\n':
                    out += "&#10;";
                    break;
                case '\r':
                    out += "&#13;";
                    break;
                default:
                    out += c;
            }
        }
        return out;
    };
    for (std::string const& value : values) {
        std::string const packet =
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
            "rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\" lab:attribute=\"" +
            escaped(value) + "\"><lab:element>" + escaped(value) +
            "</lab:element></rdf:Description></rdf:RDF></x:xmpmeta>";
        ASSERT_EQ(XmpText(packet, kLab, "element"), value);
        for (XmpPart const part : {XmpPart::kMain, XmpPart::kExtended}) {
            XmpParts parts;
            ASSERT_EQ(XmpRouted::kDone,
                      RouteXmpProperties(
                          packet, [part](XmpPropertyName const&, std::size_t) { return part; }, 0,
                          parts));
            std::string const routed =
                XmpPacketAround({part == XmpPart::kMain ? parts.main : parts.extended});
            EXPECT_EQ(XmpText(routed, kLab, "element"), value) << routed;
            EXPECT_EQ(XmpText(routed, kLab, "attribute"), value) << routed;
        }
    }
}

// A property is decided once: as soon as its text is longer than the
// caller's length, else at its end with all of it.
TEST(XmpRouting, APropertyIsDecidedOnceWithinTheCallersLength) {
    std::string const packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\"><lab:small>1</lab:small>"
        "<lab:large>" +
        std::string(100000, 'x') +
        "</lab:large><lab:after>2</lab:after></rdf:Description></rdf:RDF></x:xmpmeta>";
    std::map<std::string, std::vector<std::size_t>> heard;
    XmpParts parts;
    ASSERT_EQ(XmpRouted::kDone, RouteXmpProperties(
                                    packet,
                                    [&heard](XmpPropertyName const& p, std::size_t bytes) {
                                        heard[std::string(p.name)].push_back(bytes);
                                        return XmpPart::kExtended;
                                    },
                                    1000, parts));
    EXPECT_EQ(heard["small"],
              std::vector<std::size_t>{std::string("<lab:small>1</lab:small>").size()});
    ASSERT_EQ(heard["large"].size(), 1u);
    EXPECT_GT(heard["large"][0], 1000u);
    EXPECT_LE(heard["large"][0], 1001u);
    EXPECT_EQ(heard["after"].size(), 1u);
    EXPECT_EQ(XmpText(XmpPacketAround({parts.extended}), kLab, "large").size(), 100000u);
}

// What is no XMP is refused, and a document type never expands: a packet
// whose entities would make gigabytes is refused at once.
TEST(XmpRouting, WhatIsNoXmpIsRefused) {
    std::string const laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
        "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e "
        "\"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g "
        "\"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
        "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\"><lab:a>&h;&h;&h;</lab:a>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    std::string const cases[] = {
        laughs,
        "",
        "not xml",
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description><a></b>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>",
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description>"
        "<undeclared:a>1</undeclared:a></rdf:Description></rdf:RDF></x:xmpmeta>",
        kPacket.substr(0, kPacket.size() - 30),
    };
    for (std::string const& packet : cases) {
        XmpParts parts;
        EXPECT_EQ(RouteXmpProperties(packet, ByName(), 0, parts), XmpRouted::kNotWellFormed)
            << packet.substr(0, 60);
        EXPECT_LT(parts.main.size() + parts.extended.size(), packet.size() + 1000);
    }
}

// A description declares the namespaces from outside it that it and its
// content use, and no others: a packet of many namespaces declared around
// many small descriptions is carried whole, in about its own length.
TEST(XmpRouting, ADescriptionDeclaresTheNamespacesItUses) {
    int const namespaces = 1000;
    auto uri = [](int i) { return "http://example.com/ns/" + std::to_string(i) + "/"; };
    std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
        "xmlns=\"http://example.com/ns/default/\"";
    for (int i = 0; i < namespaces; ++i) {
        packet += " xmlns:n" + std::to_string(i) + "=\"" + uri(i) + "\"";
    }
    packet += ">";
    // Each namespace used once, by turns as an element, as an attribute and
    // within a structure; one description declaring a prefix of its own
    // again, one in the default namespace.
    for (int i = 0; i < namespaces; ++i) {
        std::string const n = "n" + std::to_string(i);
        switch (i % 3) {
            case 0:
                packet += "<rdf:Description rdf:about=\"\"><" + n + ":p>" + std::to_string(i) +
                          "</" + n + ":p></rdf:Description>";
                break;
            case 1:
                packet +=
                    "<rdf:Description rdf:about=\"\" " + n + ":p=\"" + std::to_string(i) + "\"/>";
                break;
            default:
                packet += "<rdf:Description rdf:about=\"\"><n0:s" + n +
                          " rdf:parseType=\"Resource\"><" + n + ":p>" + std::to_string(i) + "</" +
                          n + ":p></n0:s" + n + "></rdf:Description>";
        }
    }
    packet +=
        "<rdf:Description rdf:about=\"\" xmlns:n1=\"http://example.com/ns/1/\"><n1:q>own</n1:q>"
        "</rdf:Description><rdf:Description rdf:about=\"\"><reading>41</reading>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpParts parts;
    ASSERT_EQ(RouteXmpProperties(
                  packet, [](XmpPropertyName const&, std::size_t) { return XmpPart::kExtended; }, 0,
                  parts),
              XmpRouted::kDone);
    EXPECT_LT(parts.extended.size(), packet.size() * 3 / 2);
    ParsedXmp const routed(XmpPacketAround({parts.extended}));
    for (int i = 0; i < namespaces; ++i) {
        std::string const n = "n" + std::to_string(i);
        std::string const path = i % 3 == 2 ? "s" + n + "/" + n + ":p" : "p";
        EXPECT_EQ(routed.Text(uri(i % 3 == 2 ? 0 : i).c_str(), path.c_str()), std::to_string(i))
            << i;
    }
    EXPECT_EQ(routed.Text(uri(1).c_str(), "q"), "own");
    EXPECT_EQ(routed.Text(kDefault, "reading"), "41");
}

// Namespaces of long names used by many descriptions could still make the
// parts far longer than the packet: past a bound the packet is told too
// large, never cut short.
TEST(XmpRouting, PartsPastTheirBoundAreToldTooLarge) {
    std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:n=\"http://example.com/" +
        std::string(2000, 'n') + "/\">";
    for (int i = 0; i < 2000; ++i) packet += "<rdf:Description><n:p>1</n:p></rdf:Description>";
    packet += "</rdf:RDF></x:xmpmeta>";
    XmpParts parts;
    EXPECT_EQ(RouteXmpProperties(packet, ByName(), 0, parts), XmpRouted::kTooLarge);
    EXPECT_LT(parts.main.size() + parts.extended.size(),
              XmpPartsBytesAtMost(packet.size()) + 10000);
}

// A packet past a bound no photo's packet comes near is refused as soon as
// it passes it, whatever its bytes: elements nested too deep, too many
// elements, an element of too many attributes (its namespace declarations
// counted among them), or what reading it would take of memory (here a
// namespace of a long name given to many short attributes, each of which
// the parser spells out whole). Just within the bounds it is carried.
TEST(XmpRouting, APacketPastItsBoundsIsRefusedAtOnce) {
    std::string const head =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\"";
    std::string const tail = "<lab:after>1</lab:after></rdf:Description></rdf:RDF></x:xmpmeta>";
    // Elements to the depth given, counting the three around the properties.
    auto nested = [&](std::size_t depth) {
        std::string packet = head + ">";
        for (std::size_t i = 3; i < depth; ++i) packet += "<lab:n>";
        for (std::size_t i = 3; i < depth; ++i) packet += "</lab:n>";
        return packet + tail;
    };
    // A description of that many namespace declarations and attributes.
    auto attributes = [&](std::size_t declarations, std::size_t given, std::string const& uri) {
        std::string packet = head;
        for (std::size_t i = 0; i < declarations; ++i) {
            packet += " xmlns:n" + std::to_string(i) + "=\"" + uri + "\"";
        }
        // rdf:about and xmlns:lab are among them.
        for (std::size_t i = 2; i < given; ++i) packet += " lab:a" + std::to_string(i) + "=\"1\"";
        return packet + ">" + tail;
    };
    auto elements = [&](std::size_t count) {
        std::string packet = head + "><lab:bag>";
        // x:xmpmeta, rdf:RDF, the description, the bag and lab:after.
        packet.reserve(packet.size() + 4 * count);
        for (std::size_t i = 5; i < count; ++i) packet += "<a/>";
        return packet + "</lab:bag>" + tail;
    };
    std::string const longName = "http://example.com/" + std::string(8000, 'n') + "/";
    std::string spelledOut = head + " xmlns:long=\"" + longName + "\"";
    for (int i = 0; i < 40000; ++i) spelledOut += " long:a" + std::to_string(i) + "=\"\"";
    spelledOut += ">" + tail;
    std::size_t const most = kXmpAttributesAtMost;
    struct Case {
        char const* name;
        std::string packet;
        XmpRouted routed;
    } const cases[] = {
        {"as deep as may be", nested(kXmpDepthAtMost), XmpRouted::kDone},
        {"one level deeper", nested(kXmpDepthAtMost + 1), XmpRouted::kTooDeep},
        {"as many attributes as may be", attributes(0, most, ""), XmpRouted::kDone},
        {"one attribute more", attributes(0, most + 1, ""), XmpRouted::kTooManyAttributes},
        {"one declaration more", attributes(most + 1, 0, "http://example.com/n/"),
         XmpRouted::kTooManyAttributes},
        {"declarations and attributes", attributes(most / 2, most / 2 + 1, "http://example.com/n/"),
         XmpRouted::kTooManyAttributes},
        {"one element more", elements(kXmpElementsAtMost + 1), XmpRouted::kTooManyElements},
        {"a long namespace spelled out", spelledOut, XmpRouted::kTooMuchMemory},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> pieces;
        for (std::size_t at = 0; at < c.packet.size(); at += 65000) {
            pieces.push_back(std::string_view(c.packet).substr(at, 65000));
        }
        XmpParts parts;
        std::size_t scanned = 0;
        ASSERT_EQ(
            RouteXmpProperties(
                pieces, [](XmpPropertyName const&, std::size_t) { return XmpPart::kExtended; }, 0,
                parts, &scanned),
            c.routed);
        EXPECT_LE(scanned, 4 * c.packet.size());
        if (c.routed == XmpRouted::kDone) {
            EXPECT_NE(parts.extended.find("<lab:after>1</lab:after>"), std::string::npos);
        }
    }
}

// A token far longer than the pieces a packet comes in (a JPEG's chunks of
// 64 KB) is parsed a few times at most, not again with every piece: the
// bytes the parser goes over stay within a few times the packet's.
TEST(XmpRouting, ALongTokenIsParsedAFewTimesAtMost) {
    std::string const head =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:lab=\"http://example.com/ns/lab/1.0/\"";
    std::string const tail = "<lab:after>1</lab:after></rdf:Description></rdf:RDF></x:xmpmeta>";
    std::size_t const length = 4 << 20;
    // As many attributes as an element may have, and values to make them as long.
    std::string attributes;
    std::string const value(length / kXmpAttributesAtMost, 'v');
    for (int i = 0; attributes.size() < length; ++i) {
        attributes += " lab:a" + std::to_string(i) + "=\"" + value + "\"";
    }
    struct Case {
        char const* name;
        std::string packet;
    } const cases[] = {
        {"comment", head + "><!-- " + std::string(length, 'c') + " -->" + tail},
        {"attribute", head + " lab:note=\"" + std::string(length, 'a') + "\">" + tail},
        {"instruction", head + "><?lab " + std::string(length, 'p') + "?>" + tail},
        {"start tag", head + attributes + ">" + tail},
        {"text", head + "><lab:text>" + std::string(length, 't') + "</lab:text>" + tail},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> pieces;
        for (std::size_t at = 0; at < c.packet.size(); at += 65000) {
            pieces.push_back(std::string_view(c.packet).substr(at, 65000));
        }
        XmpParts parts;
        std::size_t scanned = 0;
        ASSERT_EQ(
            RouteXmpProperties(
                pieces, [](XmpPropertyName const&, std::size_t) { return XmpPart::kExtended; }, 0,
                parts, &scanned),
            XmpRouted::kDone);
        EXPECT_GE(scanned, c.packet.size());
        EXPECT_LE(scanned, 4 * c.packet.size());
        EXPECT_NE(parts.extended.find("<lab:after>1</lab:after>"), std::string::npos);
    }
}

}  // namespace
}  // namespace velmo::test
