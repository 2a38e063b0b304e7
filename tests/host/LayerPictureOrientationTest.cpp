// A layer picture's orientation is read as the XMP toolkit reconciles it,
// for every kind of file, without parsing more than it needs: a packet of
// any size is looked through in pieces, never held whole.
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <climits>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/ImageIO.h"
#include "host/JpegHeaderWalk.h"
#include "host/LayerPictureFile.h"
#include "host/LayerPictureOrientation.h"
#include "host/PhotoFiles.h"
#include "host/XmpHandles.h"
#include "host/XmpOrientation.h"
#include "platform/ForwardReader.h"
#include "platform/RegularFile.h"
#include "support/RleBitmap.h"

namespace velmo::test {
namespace {

// Packet puts these on rdf:RDF, so the rdf and tiff prefixes resolve anywhere inside it, and a
// case that uses another prefix declares it itself. Defined ahead of kMismatched, which calls
// Packet while the program starts: constants of one source file are set up in the order they
// stand.
std::string const kNamespaces =
    "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
    "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";

// A packet whose rdf:Description has the given attributes and properties,
// and whose rdf:RDF holds more after it. The description is about "" unless
// its attributes say.
std::string Packet(std::string const& properties, std::string const& attributes = {},
                   std::string const& more = {}) {
    // A second rdf:about on the element would be a duplicated attribute, which makes the XML
    // malformed, so the default is left out once the caller names one. A caller that gives
    // rdf:nodeID instead still gets the empty about beside it, and NodeIdBesideAbout counts on
    // that.
    std::string const about =
        attributes.find("rdf:about") == std::string::npos ? "rdf:about=\"\" " : "";
    // Properties, attributes and the extra markup go in as they are, unescaped, so a case can
    // break the XML or the RDF at any place it likes. The three bytes in the begin attribute are
    // U+FEFF in UTF-8.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF " +
           kNamespaces + "><rdf:Description " + about + attributes + ">" + properties +
           "</rdf:Description>" + more + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// The value is not escaped, so it may be a reference, a CDATA section, a comment or nested
// elements as well as a number.
std::string Element(std::string const& value) {
    return Packet("<tiff:Orientation>" + value + "</tiff:Orientation>");
}

// Sound by itself wherever it is placed. A case that adds one oddity elsewhere and then expects no
// orientation shows that the oddity made the whole packet void, not that the property was missing.
std::string const kSix = "tiff:Orientation='6'";

// Orientation 6 beside a camera make of the given text.
std::string Make(std::string const& make) {
    // The text is not escaped either: a bare ampersand or a control character reaches the parser
    // as written.
    return Packet("<tiff:Make>" + make + "</tiff:Make>", kSix);
}

// Little-endian UTF-16 behind its byte order mark. The input has to be valid UTF-8, as QString
// decodes it so. Each ASCII character becomes two bytes, low byte first: "6" is 36 00.
std::string Utf16(std::string const& packet) {
    std::u16string const text = QString::fromStdString(packet).toStdU16String();
    std::string bytes("\xff\xfe");
    for (char16_t const c : text) {
        bytes.push_back(char(c & 0xff));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// What the toolkit reads from the packet, as the program read it before.
std::optional<int> ToolkitOrientation(std::string const& packet) {
    // The handle is tested before its pointer is used: a packet that cannot be parsed, a property
    // that is absent and one that does not convert to a 32-bit integer all come out as no value.
    XmpHandle const xmp = ParseXmp(packet);
    std::int32_t value = 0;
    if (!xmp || !xmp_get_property_int32(xmp.get(), NS_TIFF, "Orientation", &value, nullptr)) {
        return std::nullopt;
    }
    return value;
}

// An empty orientation stands both for a packet without one and for a packet that is refused as a
// whole.
struct PacketCase {
    char const* label;
    std::string packet;
    std::optional<int> orientation;
};

// GoogleTest finds this overload by the type's namespace and prints the label in a failure, where
// it would otherwise dump the members, packet bytes included. The other case types have theirs for
// the same reason.
void PrintTo(PacketCase const& c, std::ostream* os) {
    *os << c.label;
}

// Two tests hang on this fixture, so each row of its table runs twice: once on the packet alone
// and once with the packet carried in a PNG.
class PacketOrientation : public testing::TestWithParam<PacketCase> {};

// The look answers as the toolkit does, fed the packet whole or a byte at a
// time.
TEST_P(PacketOrientation, IsTheToolkits) {
    PacketCase const& c = GetParam();
    // The expectation itself is held against the toolkit first. If this line fails, the row or the
    // toolkit's behaviour is at issue; if only the later ones fail, the look is.
    EXPECT_EQ(ToolkitOrientation(c.packet), c.orientation);
    EXPECT_EQ(XmpOrientation(c.packet), c.orientation);
    // One byte a call puts a break between any two bytes, so names, references, multi-byte
    // characters and the byte order mark are all split somewhere. State that the look keeps
    // between calls has to carry over each of these.
    XmpOrientationLook look;
    for (char const byte : c.packet) look.Feed(&byte, 1);
    EXPECT_EQ(look.Orientation(), c.orientation);
}

// A value and a second field beside it, which RDF then takes as the value's qualifier. Shared by
// the two spellings of the same thing: parseType Resource and a nested rdf:Description.
std::string const kRdfValue = "<rdf:value>6</rdf:value><tiff:Q>1</tiff:Q>";

// Labels become test names: unique in the table, only letters, digits and underscores. CutShort
// drops 40 bytes; the closing instruction takes 19, the xmpmeta end tag 12 and the rdf:RDF end tag
// 10, so only the "<" of the latter remains. 0xFFFFFFFFFFFFFFFA is -6 as a 64-bit two's complement
// number and fits 32 bits, while 0x80000000 does not. A literal is split between \x01 and a
// following b because a hexadecimal escape would take the b as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Table, PacketOrientation,
    testing::Values(
        PacketCase{"AsAnElement", Element("6"), 6},
        PacketCase{"AsAnAttribute", Packet("", "tiff:Orientation=\"8\""), 8},
        PacketCase{"UnderAnotherPrefix",
                   Packet("<t:Orientation xmlns:t=\"http://ns.adobe.com/tiff/1.0/\">3"
                          "</t:Orientation>"),
                   3},
        PacketCase{"InTheDefaultNamespace",
                   Packet("<Orientation xmlns=\"http://ns.adobe.com/tiff/1.0/\">6</Orientation>"),
                   6},
        PacketCase{"AsAValueWithQualifiers",
                   Packet("<tiff:Orientation rdf:parseType=\"Resource\">" + kRdfValue +
                          "</tiff:Orientation>"),
                   6},
        PacketCase{"AsAValueOfANode",
                   Packet("<tiff:Orientation><rdf:Description>" + kRdfValue +
                          "</rdf:Description></tiff:Orientation>"),
                   6},
        PacketCase{"AsAValueAttribute", Packet("<tiff:Orientation rdf:value=\"8\"/>"), 8},
        PacketCase{"AsAResource", Packet("<tiff:Orientation rdf:resource=\"3\"/>"), 3},
        PacketCase{"WithBlanksAround", Element("\n  6 "), 6},
        PacketCase{"InHexadecimal", Element("0x6"), 6}, PacketCase{"WithASign", Element("+8"), 8},
        PacketCase{"AsAReference", Element("&#54;"), 6},
        PacketCase{"InCData", Element("<![CDATA[6]]>"), 6},
        PacketCase{"AroundAComment", Element("<!-- turned -->6<!-- - -->"), 6},
        PacketCase{"AfterOtherProperties",
                   Packet("<tiff:Make>Camera &amp; &lt;lens&gt;</tiff:Make><!-- > -->"
                          "<tiff:Software>a/&gt;b</tiff:Software>" +
                              std::string("<tiff:Orientation>8</tiff:Orientation>"),
                          "tiff:Model='a \"b\" > c'"),
                   8},
        PacketCase{
            "WithoutItsWrapper",
            "<rdf:RDF " + kNamespaces + "><rdf:Description tiff:Orientation=\"6\"/></rdf:RDF>", 6},
        PacketCase{"None", Packet("<tiff:Make>Camera</tiff:Make>"), std::nullopt},
        // A field of some other structure is not the picture's.
        PacketCase{"InAStructure",
                   Packet("<xmpMM:Pantry xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\">"
                          "<rdf:Bag><rdf:li rdf:parseType=\"Resource\"><tiff:Orientation>6"
                          "</tiff:Orientation></rdf:li></rdf:Bag></xmpMM:Pantry>"),
                   std::nullopt},
        PacketCase{"InAnotherNamespace",
                   Packet("<e:Orientation xmlns:e=\"http://ns.adobe.com/exif/1.0/\">6"
                          "</e:Orientation>"),
                   std::nullopt},
        PacketCase{"Twice",
                   Packet("<tiff:Orientation>6</tiff:Orientation>", "tiff:Orientation=\"6\""),
                   std::nullopt},
        PacketCase{"AsAnArray", Element("<rdf:Seq><rdf:li>6</rdf:li></rdf:Seq>"), std::nullopt},
        PacketCase{"AsALiteral",
                   Packet("<tiff:Orientation rdf:parseType=\"Literal\">6</tiff:Orientation>"),
                   std::nullopt},
        PacketCase{"AsAStructureWithoutValue",
                   Packet("<tiff:Orientation rdf:parseType=\"Resource\"><tiff:Q>6</tiff:Q>"
                          "</tiff:Orientation>"),
                   std::nullopt},
        PacketCase{"WithADocumentType", "<!DOCTYPE x [<!ENTITY o \"6\">]>" + Element("&o;"),
                   std::nullopt},
        PacketCase{"InASecondRdf",
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF " + kNamespaces +
                       "><rdf:Description/></rdf:RDF><rdf:RDF " + kNamespaces +
                       "><rdf:Description tiff:Orientation=\"6\"/></rdf:RDF></x:xmpmeta>",
                   std::nullopt},
        PacketCase{"NotAnInteger", Element("6.0"), std::nullopt},
        PacketCase{"Empty", Element(""), std::nullopt},
        PacketCase{"Beyond32Bits", Element("2147483648"), std::nullopt},
        PacketCase{"CutShort", Element("6").substr(0, Element("6").size() - 40), std::nullopt},
        // The toolkit mends bytes before parsing them.
        PacketCase{"WithAControlCharacter",
                   Make("a\x01"
                        "b"),
                   6},
        PacketCase{"WithAControlCharacterInAName",
                   Packet("<tiff:Ma\x01ke>a</tiff:Ma\x01ke>", "tiff:Orientation=\"6\""),
                   std::nullopt},
        PacketCase{"WithALatin1Name", Packet("<tiff:Mak\xe9>a</tiff:Mak\xe9>", kSix), 6},
        PacketCase{"WithAWindows1252SymbolInAName", Packet("<tiff:Mak\x80>a</tiff:Mak\x80>", kSix),
                   std::nullopt},
        PacketCase{"WithAnUndefinedWindows1252ByteInAName",
                   Packet("<tiff:Mak\x81>a</tiff:Mak\x81>", kSix), 6},
        PacketCase{"WithAnOverlongSequence",
                   Make("a\xc0\x80"
                        "b"),
                   std::nullopt},
        PacketCase{"WithAControlReference", Make("a&#x1;b"), 6},
        PacketCase{"WithADecimalControlReference", Make("a&#1;b"), std::nullopt},
        PacketCase{"AsAShortHexadecimalReference", Element("&#x36;"), std::nullopt},
        PacketCase{"AsALongHexadecimalReference", Element("&#x036;"), 6},
        PacketCase{"WithZerosAfter", Element("6").append(3, '\0'), 6},
        PacketCase{"InUtf16", Utf16(Element("6")), 6},
        // Integers as the toolkit reads them.
        PacketCase{"HexadecimalWithoutDigits", Element("0x"), 0},
        PacketCase{"HexadecimalPastSixtyFourBits", Element("0xFFFFFFFFFFFFFFFA"), -6},
        PacketCase{"HexadecimalPast32Bits", Element("0x80000000"), std::nullopt},
        PacketCase{"InUpperCaseHexadecimal", Element("0X6"), std::nullopt},
        PacketCase{"WithManyLeadingZeros", Element(std::string(100, '0') + "6"), 6},
        PacketCase{"BlankInside", Element("6 6"), std::nullopt},
        // XML the toolkit refuses, before or after the property.
        PacketCase{"EndTagMismatchedBefore",
                   Packet("<tiff:Make>a</tiff:Model><tiff:Orientation>6</tiff:Orientation>"),
                   std::nullopt},
        PacketCase{"EndTagMismatchedAfter",
                   Packet("<tiff:Orientation>6</tiff:Orientation><tiff:Make>a</tiff:Model>"),
                   std::nullopt},
        PacketCase{"BareAmpersand", Make("a & b"), std::nullopt},
        PacketCase{"UndefinedEntity", Make("&nbsp;"), std::nullopt},
        PacketCase{"UndeclaredPrefix", Packet("<zz:Make>a</zz:Make>", kSix), std::nullopt},
        PacketCase{"DuplicatedAttribute", Packet("", kSix + " tiff:Make='a' tiff:Make='b'"),
                   std::nullopt},
        PacketCase{"DoubleHyphenInAComment", Packet("<!-- a -- b -->", kSix), std::nullopt},
        PacketCase{"DocumentTypeWithoutEntities", "<!DOCTYPE x:xmpmeta>" + Element("6"),
                   std::nullopt},
        PacketCase{"TextAfterTheRoot", Element("6") + "junk", std::nullopt},
        PacketCase{"ElementAfterTheRoot", Element("6") + "<a/>", std::nullopt},
        PacketCase{"BlanksAfterTheRoot", Element("6") + " \n ", 6},
        // RDF the toolkit refuses.
        PacketCase{"AboutsThatDiffer",
                   Packet("", "rdf:about='a' " + kSix, "<rdf:Description rdf:about='b'/>"),
                   std::nullopt},
        PacketCase{"AnEmptyAboutBesideAnother",
                   Packet("", kSix, "<rdf:Description rdf:about='b'/>"), 6},
        PacketCase{"NodeIdBesideAbout", Packet("", "rdf:nodeID='n' " + kSix), std::nullopt},
        PacketCase{"AnotherPropertyTwice",
                   Packet("<tiff:Make>a</tiff:Make><tiff:Make>b</tiff:Make>", kSix), std::nullopt},
        PacketCase{"InTwoDescriptions",
                   Packet("", kSix,
                          "<rdf:Description rdf:about=''><tiff:Orientation>6"
                          "</tiff:Orientation></rdf:Description>"),
                   std::nullopt},
        PacketCase{"AFieldTwice",
                   Packet("<tiff:Make rdf:parseType='Resource'><tiff:q>1</tiff:q><tiff:q>2"
                          "</tiff:q></tiff:Make>",
                          kSix),
                   std::nullopt},
        PacketCase{"ALiteralParseTypeElsewhere",
                   Packet("<tiff:Make rdf:parseType='Literal'>a</tiff:Make>", kSix), std::nullopt},
        PacketCase{"AnElementInNoNamespace", Packet("<Make>a</Make>", kSix), std::nullopt},
        PacketCase{"AnAttributeInNoNamespace", Packet("", kSix + " make='a'"), std::nullopt},
        PacketCase{"TextAmongProperties", Packet("text<tiff:Make>a</tiff:Make>", kSix),
                   std::nullopt},
        PacketCase{"APacketInstructionAmongProperties", Packet("<?xpacket x?>", kSix),
                   std::nullopt},
        PacketCase{"AnotherInstructionAmongProperties", Packet("<?other x?>", kSix), 6},
        PacketCase{"AQualifierBesideItsText",
                   Packet("<tiff:Orientation tiff:q='1'>6</tiff:Orientation>"), std::nullopt},
        PacketCase{"ABlankBesideAValueAttribute",
                   Packet("<tiff:Orientation rdf:value='6'> </tiff:Orientation>"), std::nullopt},
        PacketCase{"ATypedNodeAtTheTop", Packet("", kSix, "<tiff:Thing/>"), std::nullopt},
        PacketCase{"AnItemOutsideAnArray", Packet("<rdf:li>a</rdf:li>", kSix), std::nullopt},
        PacketCase{"AFieldInAnArray",
                   Packet("<tiff:Make><rdf:Bag><tiff:q>a</tiff:q></rdf:Bag></tiff:Make>", kSix),
                   std::nullopt},
        PacketCase{"AValueAtTheTop", Packet("<rdf:value>a</rdf:value>", kSix), std::nullopt},
        PacketCase{"TwoLanguagesOfAValue",
                   Packet("<tiff:Make xml:lang='en'><rdf:Description><rdf:value xml:lang='fr'>a"
                          "</rdf:value></rdf:Description></tiff:Make>",
                          kSix),
                   std::nullopt},
        PacketCase{"AQualifierOfAValueBesideAField",
                   Packet("<tiff:Make rdf:parseType='Resource'><rdf:value tiff:q='1' "
                          "rdf:resource='x'/><tiff:q>2</tiff:q></tiff:Make>",
                          kSix),
                   std::nullopt},
        PacketCase{
            "AttributesOfTheRoot",
            "<rdf:RDF " + kNamespaces + " tiff:a='b'><rdf:Description " + kSix + "/></rdf:RDF>",
            std::nullopt},
        PacketCase{"ADroppedChangeLog",
                   Packet("<iX:changes xmlns:iX='http://ns.adobe.com/iX/1.0/'><a>&amp;</a>x"
                          "</iX:changes>",
                          kSix),
                   6},
        PacketCase{"OldDublinCoreBesideNew",
                   Packet("<a:title xmlns:a='http://purl.org/dc/1.1/'>a</a:title><b:title "
                          "xmlns:b='http://purl.org/dc/elements/1.1/'>b</b:title>",
                          kSix),
                   std::nullopt},
        PacketCase{"AsTheLastOfTwoValues",
                   Packet("<tiff:Orientation rdf:parseType='Resource'><rdf:value>6</rdf:value>"
                          "<rdf:value>3</rdf:value></tiff:Orientation>"),
                   3},
        PacketCase{"AsAValueOfATypedNode",
                   Packet("<tiff:Orientation><tiff:T><rdf:value>6</rdf:value></tiff:T>"
                          "</tiff:Orientation>"),
                   6},
        // The root the toolkit takes among several.
        PacketCase{"InTheFirstOfTwoRdfs",
                   "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF " + kNamespaces +
                       "><rdf:Description " + kSix + "/></rdf:RDF><rdf:RDF " + kNamespaces +
                       "><rdf:Description tiff:Orientation='3'/></rdf:RDF></x:xmpmeta>",
                   6},
        PacketCase{"BesideAnRdfInAnotherElement",
                   "<a xmlns='http://e/'><b><rdf:RDF " + kNamespaces +
                       "><rdf:Description tiff:Orientation='3'/></rdf:RDF></b><rdf:RDF " +
                       kNamespaces + "><rdf:Description " + kSix + "/></rdf:RDF></a>",
                   6},
        PacketCase{"InAnRdfDeepInside",
                   "<a xmlns='http://e/'><b><rdf:RDF " + kNamespaces + "><rdf:Description " + kSix +
                       "/></rdf:RDF></b></a>",
                   6},
        PacketCase{"BesideEmptyElementsOutsideTheRdf",
                   "<x:xmpmeta xmlns:x='adobe:ns:meta/'><a/><a/><rdf:RDF " + kNamespaces +
                       "><rdf:Description " + kSix + "/></rdf:RDF></x:xmpmeta>",
                   6}),
    [](testing::TestParamInfo<PacketCase> const& info) { return info.param.label; });

// Pictures as a file of each kind holds them, metadata put in by hand.
QByteArray Saved(char const* format) {
    // The sides differ so that a quarter turn shows in the width: 8 becomes 6. ExpectTurnedAlike
    // relies on these two numbers.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(200, 120, 40));
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    picture.save(&bytes, format);
    return bytes.data();
}

// Six bytes of signature, seven of screen descriptor, whose flag 0x80 announces a colour table of
// two entries, and six for those two colours: 19. The length is given because the literal holds
// zero bytes. Extensions are put between this and GifEnd.
QByteArray Gif() {
    // One pixel, two colours, its one code and the end.
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff", 19);
}

// The image descriptor takes 10 bytes, then come the code size 2, a sub-block of two bytes, its
// terminator and the trailer 0x3b: 16. Read three bits at a time from the low end, 44 01 gives 4
// (clear), 0 (the pixel's colour) and 5 (end).
QByteArray GifEnd() {
    return QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b", 16);
}

// XMP in a GIF: its bytes as they are, then a trailer that leads any reader
// of sub-blocks to the terminator.
QByteArray GifXmp(std::string const& packet) {
    // 0x21 0xff opens an application extension, and 0x0b is the length of the 11 letters that
    // follow. The packet comes next without any sub-block lengths of its own.
    QByteArray extension("\x21\xff\x0bXMP DataXMP", 14);
    extension.append(QByteArray::fromStdString(packet)).append('\x01');
    // The bytes 255 down to 0 catch a reader that took packet bytes for lengths. Landing on the
    // value 3, it skips 2, 1 and 0 and meets the zero appended last, which ends the extension.
    // Another order or a missing byte would leave it in the middle of what follows.
    for (int b = 255; b >= 0; --b) extension.append(char(b));
    return extension.append('\0');
}

// A first directory with one entry; the tag and type are the Orientation's
// unless told.
QByteArray Exif(int orientation, bool bigEndian = false, std::uint16_t type = 3,
                std::uint16_t tag = 0x0112) {
    // Eight bytes of header, two for the number of entries, twelve for the one entry and four for
    // the next directory's offset, which stays zero: there is none.
    QByteArray block(8 + 2 + 12 + 4, '\0');
    auto const put = [&](int at, std::uint32_t value, int size) {
        // Writes the low `size` bytes of the value in the block's own byte order. For 8 in four
        // bytes that is 08 00 00 00, or 00 00 00 08 when big-endian. Positions count from the
        // block's start, not from the "Exif" before it.
        for (int i = 0; i < size; ++i) {
            block[at + i] = char(value >> (8 * (bigEndian ? size - 1 - i : i)));
        }
    };
    block.replace(0, 4, bigEndian ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4));
    put(4, 8, 4);
    put(8, 1, 2);
    put(10, tag, 2);
    put(12, type, 2);
    put(14, 1, 4);
    // A value shorter than the four-byte field sits at its start in either byte order: a
    // big-endian 16-bit 6 is 00 06 00 00. Writing four bytes for it would put the 6 where a reader
    // of 16 bits does not look.
    put(18, std::uint32_t(orientation), type == 4 ? 4 : 2);
    // The six-byte prefix belongs to the JPEG marker and not to the block, as offsets count from
    // after it. The PNG cases cut it off again with mid(6).
    return QByteArray("Exif\0\0", 6) + block;
}

// The length that follows the code counts its own two bytes too, hence the 2 added: an empty body
// gives FF code 00 02. It has 16 bits, so a body may hold at most 65,533 bytes.
QByteArray Marker(int code, QByteArray const& body) {
    QByteArray marker("\xff", 1);
    marker.append(char(code)).append(char((body.size() + 2) >> 8)).append(char(body.size() + 2));
    return marker + body;
}

// The identifier is 29 bytes with its closing zero, which the explicit length keeps. That leaves
// 65,504 bytes for the packet in one marker.
QByteArray XmpMarker(std::string const& packet) {
    return Marker(
        0xe1, QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + QByteArray::fromStdString(packet));
}

QByteArray JpegWith(QList<QByteArray> const& markers) {
    QByteArray jpeg = Saved("jpg");
    // Offset 2 is just past the start-of-image marker, so the given markers come ahead of
    // everything the encoder wrote, in the list's order. The cases about the first and the last of
    // several depend on that order.
    jpeg.insert(2, markers.join());
    return jpeg;
}

// The length counts the data alone, while the checksum covers type and data: it starts at offset
// 4, past the length. An empty chunk is thus 12 bytes.
QByteArray Chunk(QByteArray const& type, QByteArray const& data) {
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk.append(type).append(data);
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<Bytef const*>(chunk.constData() + 4),
                                        uInt(chunk.size() - 4))),
                          crc.data());
    return chunk + crc;
}

QByteArray XmpChunk(std::string const& packet, bool compressed = false) {
    QByteArray const text = QByteArray::fromStdString(packet);
    // After the keyword and its zero come the compression flag and three zeros: the compression
    // method, an empty language tag and an empty translated keyword. qCompress puts a four-byte
    // length ahead of the zlib stream, which PNG does not have, so it is cut off.
    return Chunk("iTXt", QByteArray("XML:com.adobe.xmp\0", 18) + char(compressed ? 1 : 0) +
                             QByteArray(3, '\0') + (compressed ? qCompress(text).mid(4) : text));
}

// Qt's PNG with chunks put before its pixels and after them.
QByteArray PngWith(QList<QByteArray> const& before, QList<QByteArray> const& after = {}) {
    QByteArray png = Saved("png");
    // A chunk starts with its length, four bytes ahead of its type. Both places are found by the
    // first occurrence of the type's letters, so chunks passed in `before` must not contain
    // "IEND", or the ones for `after` would land inside them.
    png.insert(png.indexOf("IDAT") - 4, before.join());
    png.insert(png.indexOf("IEND") - 4, after.join());
    return png;
}

struct FileCase {
    char const* label;
    char const* suffix;
    QByteArray file;
    // 1, upright, also where the file tells no orientation or tells it in a place that is not
    // read.
    int orientation;
};

void PrintTo(FileCase const& c, std::ostream* os) {
    *os << c.label;
}

// The file fixture is a testing::Test already. TestWithParam would bring in a second one, so the
// parameter comes through WithParamInterface.
class FileOrientation : public PhotoFileTest, public testing::WithParamInterface<FileCase> {};

// What the header tells is what the toolkit reads from the whole file.
TEST_P(FileOrientation, IsTheToolkits) {
    FileCase const& c = GetParam();
    QString const path = Put(QStringLiteral("picture.%1").arg(QLatin1String(c.suffix)), c.file);
    std::string record;
    // No case expects 0, so a call that left the orientation unset would fail the comparison.
    int toolkit = 0;
    ImageIO::ReadMetadata(path, record, toolkit);
    EXPECT_EQ(toolkit, c.orientation);
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    ASSERT_TRUE(header.IsPicture());
    EXPECT_EQ(header.shape.orientation, c.orientation);
}

// The same 32 characters stand in the main packet's HasExtendedXMP and in the extension's marker,
// so the two do belong together. That the extension stays unread is then no matter of a mismatch.
std::string const kExtendedGuid = "0123456789ABCDEF0123456789ABCDEF";

// The body of a marker that holds the whole of a packet's extension.
QByteArray ExtendedXmp(std::string const& rest) {
    // The identifier takes 35 bytes with its closing zero and the GUID 32. Eight more hold the
    // extension's full length and this part's offset in it.
    QByteArray body = QByteArray("http://ns.adobe.com/xmp/extension/\0", 35) +
                      QByteArray::fromStdString(kExtendedGuid) + QByteArray(8, '\0');
    // The full length goes to byte 67. The offset at byte 71 stays zero because the one marker
    // holds the extension from its start.
    qToBigEndian<quint32>(quint32(rest.size()), body.data() + 35 + 32);
    return body + QByteArray::fromStdString(rest);
}

// What the rows pin down: in a JPEG, Exif goes before XMP whatever their order, the first Exif
// marker counts but the last XMP marker, and XMP is asked where the Exif block has no orientation
// tag (0x0110 is another tag). In a PNG the first XMP chunk counts, and neither a compressed one
// nor eXIf is read. In a BMP or a PPM a packet after the pixels is found only with its xpacket
// wrapper.
INSTANTIATE_TEST_SUITE_P(
    Table, FileOrientation,
    testing::Values(
        FileCase{"JpegExif", "jpg", JpegWith({Marker(0xe1, Exif(6))}), 6},
        FileCase{"JpegExifBigEndianLong", "jpg", JpegWith({Marker(0xe1, Exif(8, true, 4))}), 8},
        FileCase{"JpegXmp", "jpg", JpegWith({XmpMarker(Element("3"))}), 3},
        FileCase{"JpegExifOverXmp", "jpg",
                 JpegWith({XmpMarker(Element("3")), Marker(0xe1, Exif(6))}), 6},
        FileCase{"JpegXmpWhereExifHasNone", "jpg",
                 JpegWith({Marker(0xe1, Exif(6, false, 3, 0x0110)), XmpMarker(Element("8"))}), 8},
        FileCase{"JpegFirstExif", "jpg", JpegWith({Marker(0xe1, Exif(6)), Marker(0xe1, Exif(3))}),
                 6},
        FileCase{"JpegLastXmp", "jpg", JpegWith({XmpMarker(Element("3")), XmpMarker(Element("6"))}),
                 6},
        FileCase{"JpegExtendedXmpUnread", "jpg",
                 JpegWith({XmpMarker(Packet({},
                                            "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
                                            "xmpNote:HasExtendedXMP=\"" +
                                                kExtendedGuid + "\"")),
                           Marker(0xe1, ExtendedXmp(Element("6")))}),
                 1},
        FileCase{"JpegNone", "jpg", JpegWith({}), 1},
        FileCase{"PngXmp", "png", PngWith({XmpChunk(Element("6"))}), 6},
        FileCase{"PngXmpAfterThePixels", "png", PngWith({}, {XmpChunk(Element("8"))}), 8},
        FileCase{"PngFirstXmp", "png", PngWith({XmpChunk(Element("6")), XmpChunk(Element("3"))}),
                 6},
        FileCase{"PngCompressedXmpUnread", "png", PngWith({XmpChunk(Element("6"), true)}), 1},
        FileCase{"PngExifUnread", "png", PngWith({Chunk("eXIf", Exif(6).mid(6))}), 1},
        FileCase{"GifXmp", "gif", Gif() + GifXmp(Element("6")) + GifEnd(), 6},
        FileCase{"GifNone", "gif", Gif() + GifEnd(), 1},
        FileCase{"BmpWrappedPacket", "bmp", Saved("bmp") + QByteArray::fromStdString(Element("6")),
                 6},
        FileCase{
            "BmpBarePacketUnread", "bmp",
            Saved("bmp") + QByteArray::fromStdString("<rdf:RDF " + kNamespaces +
                                                     "><rdf:Description tiff:Orientation=\"6\"/>"
                                                     "</rdf:RDF>"),
            1},
        FileCase{"PpmWrappedPacket", "ppm", Saved("ppm") + QByteArray::fromStdString(Element("3")),
                 3}),
    [](testing::TestParamInfo<FileCase> const& info) { return info.param.label; });

// One entry of an Exif directory, its value held in the entry.
struct ExifEntry {
    std::uint16_t tag;
    std::uint16_t type;
    // Written as given, without regard to the type or to the four bytes there are for the value,
    // so that a case can claim too many.
    std::uint32_t count;
    // Four little-endian bytes, which also serve the shorter types: 6 is 06 00 00 00, whose first
    // one or two bytes are 6 again. For the tags that point to another directory it is that
    // directory's offset in the block.
    std::uint32_t value;
};

// Type 3 is an unsigned 16-bit number, 4 an unsigned 32-bit one, 6 a signed byte and 7 bytes of no
// stated meaning.
ExifEntry Orientation(std::uint32_t value, std::uint16_t type = 3) {
    return {0x0112, type, 1, value};
}

// An Exif marker whose first directory, at 8, holds the entries but claims
// `claimed` of them (their number unless told); then come `after`: the next
// directory's offset and whatever further directories the entries point to.
QByteArray ExifMarker(QList<ExifEntry> const& entries, int claimed = -1,
                      QByteArray const& after = QByteArray(4, '\0')) {
    // The byte order mark, the magic number and the first directory's offset, 8, which is where
    // the entries' count is appended next.
    QByteArray block("II*\0\x08\0\0\0", 8);
    auto const put = [&block](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) block.append(char(value >> (8 * i)));
    };
    // Only the number written changes, not the entries: claiming 40 while holding one promises 480
    // bytes of entries where there are 12.
    put(std::uint32_t(claimed < 0 ? entries.size() : claimed), 2);
    for (ExifEntry const& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(e.count, 4);
        put(e.value, 4);
    }
    // By default `after` is four zero bytes: no next directory. Given empty, the block ends right
    // behind its last entry and lacks the offset altogether, which is a damaged block and not the
    // same as an offset of zero.
    return Marker(0xe1, QByteArray("Exif\0\0", 6) + block + after);
}

// Where a further directory starts after a first one of n entries.
std::uint32_t AfterFirst(int n) {
    // For one entry this is 26, the 0x1a that WithADamagedNextDirectory writes as its next offset.
    // For two it is 38, where the Exif directory of WithADamagedExifDirectory starts.
    return std::uint32_t(8 + 2 + 12 * n + 4);
}

// A directory that claims 40 entries and holds none.
QByteArray const kDamagedDirectory = QByteArray("\x28\0", 2) + QByteArray(8, '\0');

// The wrong end tag comes before the orientation, which is itself well formed. Reading 6 from this
// packet would mean that the parser went on past the error.
std::string const kMismatched =
    Packet("<tiff:Make>a</tiff:Model><tiff:Orientation>6</tiff:Orientation>");

struct AlikeCase {
    char const* label;
    char const* suffix;
    QByteArray file;
    int orientation;
};

void PrintTo(AlikeCase const& c, std::ostream* os) {
    *os << c.label;
}

// A layer picture turns as the same file turns when opened as a photo.
void ExpectTurnedAlike(QString const& path, char const* suffix, int orientation) {
    std::string record;
    int photo = 0;
    ImageIO::ReadMetadata(path, record, photo);
    EXPECT_EQ(photo, orientation) << "as the toolkit reads the file";
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    // An ASSERT in a helper leaves the helper only, not the test. The tests call this last, so
    // nothing runs on after it.
    ASSERT_TRUE(header.IsPicture());
    EXPECT_EQ(header.shape.orientation, orientation) << "as a layer";
    // Only the JPEGs are opened as photos as well. The PNG and GIF cases end with the two readings
    // above.
    if (QByteArray(suffix) != "jpg") return;
    ImageIO image;
    image.ReadImage(path);
    // Orientations 6 and 8 turn the 8 by 6 picture to 6 by 8. The width cannot tell 1 from 3, or 6
    // from 8; the comparisons of the orientation above do that. The tables hold no mirrored
    // quarter turn, 5 or 7, which this condition would have to include.
    bool const quarter = orientation == 6 || orientation == 8;
    EXPECT_EQ(image.InputBuffer()->bounds.Width(), quarter ? 6 : 8) << "as a photo opens";
    // The header's width is that of the turned picture, as a photo's is once opened, not the one
    // stored in the file.
    EXPECT_EQ(header.shape.width, image.InputBuffer()->bounds.Width());
}

class TurnedAlike : public PhotoFileTest, public testing::WithParamInterface<AlikeCase> {};

TEST_P(TurnedAlike, AsAPhotoAndAsALayer) {
    AlikeCase const& c = GetParam();
    QString const path = Put(QStringLiteral("picture.%1").arg(QLatin1String(c.suffix)), c.file);
    ExpectTurnedAlike(path, c.suffix, c.orientation);
}

// Two outcomes must be kept apart. A damaged Exif block, with too many entries or no next offset,
// gives 1 even though the XMP says 3. A sound block whose orientation cannot be used, such as a
// 32-bit value with its top bit set or a count of two, leaves the answer to the XMP. Of two
// entries the last one counts: 3 then 6 gives 6, and 6 then an unreadable 8 gives the XMP's 3, not
// the 6. An offset of 5000 lies outside the block; for tag 0x8769 that is damage, for 0x8825 it is
// not.
INSTANTIATE_TEST_SUITE_P(
    Exif, TurnedAlike,
    testing::Values(
        AlikeCase{"BesideXmp", "jpg",
                  JpegWith({XmpMarker(Element("3")), ExifMarker({Orientation(6)})}), 6},
        AlikeCase{"BesideMalformedXmp", "jpg",
                  JpegWith({ExifMarker({Orientation(6)}), XmpMarker(kMismatched)}), 6},
        AlikeCase{"WithTooManyEntries", "jpg",
                  JpegWith({ExifMarker({Orientation(6)}, 40), XmpMarker(Element("3"))}), 1},
        AlikeCase{"WithoutTheNextOffset", "jpg",
                  JpegWith({ExifMarker({Orientation(6)}, -1, {}), XmpMarker(Element("3"))}), 1},
        AlikeCase{"WithADamagedExifDirectory", "jpg",
                  JpegWith({ExifMarker({Orientation(6), {0x8769, 4, 1, AfterFirst(2)}}, -1,
                                       QByteArray(4, '\0') + kDamagedDirectory),
                            XmpMarker(Element("3"))}),
                  1},
        AlikeCase{"WithADamagedNextDirectory", "jpg",
                  JpegWith({ExifMarker({Orientation(6)}, -1,
                                       QByteArray("\x1a\0\0\0", 4) + kDamagedDirectory)}),
                  1},
        AlikeCase{"WithAGpsDirectoryOutside", "jpg",
                  JpegWith({ExifMarker({Orientation(6), {0x8825, 4, 1, 5000}})}), 6},
        AlikeCase{"WithAnExifDirectoryOutside", "jpg",
                  JpegWith({ExifMarker({Orientation(6), {0x8769, 4, 1, 5000}})}), 1},
        AlikeCase{"Twice", "jpg", JpegWith({ExifMarker({Orientation(3), Orientation(6)})}), 6},
        AlikeCase{
            "TwiceTheLastUnreadable", "jpg",
            JpegWith({ExifMarker({Orientation(6), Orientation(8, 7)}), XmpMarker(Element("3"))}),
            3},
        AlikeCase{"AsASignedByte", "jpg", JpegWith({ExifMarker({Orientation(6, 6)})}), 6},
        AlikeCase{"AsALongPast31Bits", "jpg",
                  JpegWith({ExifMarker({Orientation(0xA0050006u, 4)}), XmpMarker(Element("3"))}),
                  3},
        // The toolkit counts a value's bytes in 32 bits: four times this count is four.
        AlikeCase{"OfACountThatWraps", "jpg",
                  JpegWith({ExifMarker({{0x0112, 4, 0x40000001u, 6}}), XmpMarker(Element("3"))}),
                  6},
        AlikeCase{"OfTwoValues", "jpg",
                  JpegWith({ExifMarker({{0x0112, 3, 2, 6}}), XmpMarker(Element("8"))}), 8},
        AlikeCase{"EmptyBlock", "jpg",
                  JpegWith({Marker(0xe1, QByteArray("Exif\0\0", 6)), XmpMarker(Element("3"))}), 3},
        AlikeCase{
            "TooShortABlock", "jpg",
            JpegWith({Marker(0xe1, QByteArray("Exif\0\0II*\0", 10)), XmpMarker(Element("3"))}), 1},
        AlikeCase{"FirstOfTwoDamaged", "jpg",
                  JpegWith({ExifMarker({Orientation(6)}, 40), ExifMarker({Orientation(3)})}), 1}),
    [](testing::TestParamInfo<AlikeCase> const& info) { return info.param.label; });

// The last marker alone decides. If it is malformed the picture is upright, with no return to the
// sound 3 before it, and a malformed one that is followed by a sound one does no harm.
INSTANTIATE_TEST_SUITE_P(
    Markers, TurnedAlike,
    testing::Values(AlikeCase{"SeveralXmpMarkers", "jpg",
                              JpegWith({XmpMarker(Element("3")), XmpMarker(Element("8")),
                                        XmpMarker(Element("6"))}),
                              6},
                    AlikeCase{"SeveralXmpMarkersTheLastMalformed", "jpg",
                              JpegWith({XmpMarker(Element("3")), XmpMarker(kMismatched)}), 1},
                    AlikeCase{"SeveralXmpMarkersTheFirstMalformed", "jpg",
                              JpegWith({XmpMarker(kMismatched), XmpMarker(Element("8"))}), 8}),
    [](testing::TestParamInfo<AlikeCase> const& info) { return info.param.label; });

// Packets the toolkit refuses or reads, in each kind of file that carries
// one: a layer reads what the toolkit reads from the file, and from the
// packet alone.
struct FormCase {
    char const* label;
    std::string packet;
    // Here 1 stands for a refused packet, since a file's reading has no way to say "none".
    int orientation;
};

void PrintTo(FormCase const& c, std::ostream* os) {
    *os << c.label;
}

// The parameter is a pair made by testing::Combine: every packet form is tried in every kind of
// file, so a form added to the table needs no file of its own.
class FormTurnedAlike : public PhotoFileTest,
                        public testing::WithParamInterface<std::tuple<FormCase, char const*>> {};

TEST_P(FormTurnedAlike, AsAPhotoAndAsALayer) {
    auto const& [c, suffix] = GetParam();
    // A suffix that is neither jpg nor png is taken for gif, so a further kind of file needs its
    // own branch here as well as its entry in the table.
    QByteArray const file = QByteArray(suffix) == "jpg"   ? JpegWith({XmpMarker(c.packet)})
                            : QByteArray(suffix) == "png" ? PngWith({XmpChunk(c.packet)})
                                                          : Gif() + GifXmp(c.packet) + GifEnd();
    // Checked apart from any file, to tell a form whose expectation is wrong from a kind of file
    // that changes how its packet is read.
    EXPECT_EQ(ToolkitOrientation(c.packet).value_or(1), c.orientation) << "the packet alone";
    QString const path = Put(QStringLiteral("picture.%1").arg(QLatin1String(suffix)), file);
    ExpectTurnedAlike(path, suffix, c.orientation);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormTurnedAlike,
    testing::Combine(
        testing::Values(
            FormCase{"Sound", Element("6"), 6},
            FormCase{"EndTagMismatchedBefore",
                     Packet("<tiff:Make>a</tiff:Model><tiff:Orientation>6</tiff:Orientation>"), 1},
            FormCase{"EndTagMismatchedAfter", kMismatched, 1},
            FormCase{"BareAmpersand", Make("a & b"), 1},
            FormCase{"UndefinedEntity", Make("&nbsp;"), 1},
            FormCase{"UndeclaredPrefix", Packet("<zz:Make>a</zz:Make>", kSix), 1},
            FormCase{"DuplicatedAttribute", Packet("", kSix + " tiff:Make='a' tiff:Make='b'"), 1},
            FormCase{"DoubleHyphenInAComment", Packet("<!-- a -- b -->", kSix), 1},
            FormCase{"JunkAfterTheTrailer", Element("6") + "junk", 1},
            FormCase{"AboutsThatDiffer",
                     Packet("", "rdf:about='a' " + kSix, "<rdf:Description rdf:about='b'/>"), 1},
            FormCase{"NodeIdBesideAbout", Packet("", "rdf:nodeID='n' " + kSix), 1},
            FormCase{"AnotherPropertyTwice",
                     Packet("<tiff:Make>a</tiff:Make><tiff:Make>b</tiff:Make>", kSix), 1},
            FormCase{"ALiteralParseTypeElsewhere",
                     Packet("<tiff:Make rdf:parseType='Literal'>a</tiff:Make>", kSix), 1},
            FormCase{"AControlCharacterMended",
                     Make("a\x01"
                          "b"),
                     6},
            FormCase{"ALatin1NameMended", Packet("<tiff:Mak\xe9>a</tiff:Mak\xe9>", kSix), 6}),
        testing::Values("jpg", "png", "gif")),
    [](testing::TestParamInfo<std::tuple<FormCase, char const*>> const& info) {
        // Joins the two parameters into a name that is unique across the product: "Sound" with
        // "jpg" gives SoundInJpg.
        return std::string(std::get<0>(info.param).label) + "In" +
               char(std::toupper(std::get<1>(info.param)[0])) + (std::get<1>(info.param) + 1);
    });

// Packets of many megabytes, each of a shape that makes a reader hold much.
struct HugeCase {
    char const* label;
    // A function and not the packet itself, so that many megabytes are built only for the test
    // that runs and not for the whole table at once.
    std::string (*make)();
    // 1 where the packet goes past one of the reader's bounds: it is then given up, and the
    // picture counts as upright. It also becomes the child's exit code.
    int orientation;
};

void PrintTo(HugeCase const& c, std::ostream* os) {
    *os << c.label;
}

// 24 MiB, which is 25,165,824 bytes. It goes together with the 64 MiB that the test leaves to the
// reader: the packet alone would fit, but not a parsed tree several times its size.
constexpr std::size_t kHugeBytes = std::size_t{24} << 20;

std::string ManyKeywords() {
    // Each item is 24 bytes, so there are about a million of them. The orientation comes after the
    // last, so it is found only by going through them all, and no single token is large: 6 is
    // expected.
    std::string keywords = "<dc:subject xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:Bag>";
    while (keywords.size() < kHugeBytes) keywords += "<rdf:li>keyword</rdf:li>";
    keywords += "</rdf:Bag></dc:subject><tiff:Orientation>6</tiff:Orientation>";
    return Packet(keywords);
}

// Past the parser's bound: one token must be held whole.
std::string OneHugeComment() {
    // The orientation is an attribute ahead of the comment. As 1 is expected, an answer already
    // met does not stand when a later part of the packet goes past a bound.
    return Packet("<!--" + std::string(kHugeBytes, 'c') + "-->", kSix);
}

// Past the bound on the names of the properties of one structure.
std::string ManyDistinctProperties() {
    std::string properties;
    // The counter keeps the names distinct. A repeated name would be refused as a property given
    // twice, and the test would pass without reaching the bound.
    for (int i = 0; properties.size() < kHugeBytes; ++i) {
        properties += "<tiff:property" + std::to_string(i) + "/>";
    }
    return Packet(properties, kSix);
}

// Past the bound on the depth of elements.
std::string DeepElements() {
    std::string open;
    std::string close;
    // Under a megabyte in all: here the depth is large and not the size. The elements stand
    // outside rdf:RDF and in a declared namespace, so neither RDF rules nor an unknown prefix is
    // what makes the answer 1.
    for (int i = 0; i < 100000; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return "<x:xmpmeta xmlns:x='adobe:ns:meta/' xmlns='http://e/'>" + open + close + "<rdf:RDF " +
           kNamespaces + "><rdf:Description " + kSix + "/></rdf:RDF></x:xmpmeta>";
}

class HugePacket : public PhotoFileTest, public testing::WithParamInterface<HugeCase> {};

// A small PNG carrying the packet: the header reads it in a process allowed
// little more than it has mapped, where the toolkit's parse of the whole
// packet could not be held.
TEST_P(HugePacket, IsReadInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps more memory than any limit lets it";
#endif
    // The packet is built and written by the parent, before any limit holds. The child only reads
    // the file.
    QString const path = Put(QStringLiteral("packed.png"), PngWith({XmpChunk(GetParam().make())}));
    auto const readShort = [&path] {
        // Gives free heap memory back to the system first. Blocks left over from building the
        // packet would otherwise count as mapped, raise the limit and be there for reuse on top of
        // the 64 MiB.
        malloc_trim(0);
        long pages = 0;
        // The first number in statm is the whole mapped size in pages, the same measure that
        // RLIMIT_AS bounds.
        std::ifstream("/proc/self/statm") >> pages;
        // What is mapped now plus 64 MiB. With 50,000 pages of 4,096 bytes that is 204,800,000 +
        // 67,108,864 = 271,908,864 bytes. An absolute number would depend on how much the test
        // program and its libraries map.
        rlimit const limit{rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t{64} << 20),
                           RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
        try {
            // The orientation leaves the child as its exit code, which has room for 1 to 8. _exit
            // skips the exit handlers and static destructors that belong to the test program.
            _exit(ReadLayerPictureHeader(path).shape.orientation);
        } catch (std::bad_alloc const&) {
            // Outside the range of orientations, so running out of memory is never mistaken for an
            // answer.
            _exit(100);
        }
    };
    // EXPECT_EXIT runs the statement in a child process, so neither the memory limit nor the exit
    // reaches the other tests. The empty pattern accepts whatever is printed.
    EXPECT_EXIT(readShort(), testing::ExitedWithCode(GetParam().orientation), "");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, HugePacket,
    testing::Values(HugeCase{"ManyKeywords", ManyKeywords, 6},
                    HugeCase{"OneHugeComment", OneHugeComment, 1},
                    HugeCase{"ManyDistinctProperties", ManyDistinctProperties, 1},
                    HugeCase{"DeepElements", DeepElements, 1}),
    [](testing::TestParamInfo<HugeCase> const& info) { return info.param.label; });

// The walks over a file's markers, chunks and blocks read it a piece of
// 64 KiB at a time, however small its segments: a few reads a piece, never
// one a segment or a byte. Each file holds its orientation past them, so
// that every walk that looks for it passes over all of them.
constexpr qint64 kPieceBytes = qint64{64} << 10;
// Slack for the last, partial piece, which the division drops, and for a few short reads at the
// start or the end of a walk.
constexpr qint64 kFewReads = 4;

// A packet of about `bytes` bytes of keywords, its orientation last.
std::string LongPacket(std::size_t bytes, std::string const& orientation) {
    std::string keywords = "<dc:subject xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:Bag>";
    while (keywords.size() < bytes) keywords += "<rdf:li>keyword</rdf:li>";
    // The orientation has to stay behind the keywords: in front of them, a reader that stops early
    // would pass without walking the packet.
    return Packet(keywords + "</rdf:Bag></dc:subject><tiff:Orientation>" + orientation +
                  "</tiff:Orientation>");
}

struct WalkCase {
    char const* label;
    char const* suffix;
    // Made as the case runs: a few megabytes each.
    QByteArray (*file)();
    int orientation;
    // The walks a header read makes over the file: a JPEG's one walk over
    // its markers tells its orientation too (and a progressive one's scans
    // are counted on from its first); a PNG, a GIF and a BMP are walked for
    // their orientation again.
    int headerWalks;
    // The walks a decode makes over the file at most: its header's and its
    // decoder's.
    int decodeWalks;
    // The same, given the header a render read before: its decoder's walks
    // alone, none for its size nor for its turn.
    int toldWalks;
};

void PrintTo(WalkCase const& c, std::ostream* os) {
    *os << c.label;
}

class Walk : public PhotoFileTest, public testing::WithParamInterface<WalkCase> {
protected:
    // The reads `walk` makes of the file at path, opened for it.
    template <class Step>
    static qint64 Reads(QString const& path, Step const& walk) {
        // Opened anew for every measure, so the count starts from zero and holds the reads of this
        // one walk.
        platform::RegularFile const file(path);
        walk(file);
        return file.Reads();
    }
};

TEST_P(Walk, ReadsAPieceAtATime) {
    WalkCase const& c = GetParam();
    QByteArray const bytes = c.file();
    QString const path = Put(QStringLiteral("walked.%1").arg(QLatin1String(c.suffix)), bytes);
    // For a file of 2 MiB and a little more this is 32 + 4 = 36 reads. One read a segment would
    // come to hundreds of thousands in the files made of tiny ones, so the bound need not be tight
    // to tell the two apart.
    qint64 const pieces = bytes.size() / kPieceBytes + kFewReads;
    qint64 const orientation = Reads(path, [&](platform::RegularFile const& file) {
        EXPECT_EQ(LayerPictureOrientation(file), c.orientation);
    });
    EXPECT_LE(orientation, pieces);
    qint64 const header = Reads(path, [&](platform::RegularFile const& file) {
        LayerPictureHeader const told = ReadLayerPictureHeader(file);
        EXPECT_TRUE(told.IsPicture());
        EXPECT_EQ(told.shape.orientation, c.orientation);
    });
    EXPECT_LE(header, c.headerWalks * pieces);
    qint64 const decode = Reads(path, [](platform::RegularFile const& file) {
        int height = 0;
        int rows = 0;
        EXPECT_TRUE(DecodeLayerPicture(file, 1, 1,
                                       {[&](int, int h, PixelOrganization const&) { height = h; },
                                        [&](unsigned char const*) { ++rows; }}));
        // As many rows as the first callback announced. A decode that broke off early would also
        // read little, and must not pass for a frugal one.
        EXPECT_EQ(rows, height);
    });
    EXPECT_LE(decode, c.decodeWalks * pieces);
    // Read through the path and outside Reads, so that its own walks are not counted below. It has
    // to outlive the decode, which gets a pointer to its shape.
    LayerPictureHeader const told = ReadLayerPictureHeader(path);
    qint64 const decodeTold = Reads(path, [&](platform::RegularFile const& file) {
        int height = 0;
        int rows = 0;
        EXPECT_TRUE(DecodeLayerPicture(file, 1, 1,
                                       {[&](int, int h, PixelOrganization const&) { height = h; },
                                        [&](unsigned char const*) { ++rows; },
                                        {},
                                        nullptr,
                                        &told.shape}));
        EXPECT_EQ(rows, height);
    });
    // In every row this is a single walk. A second one means that the decode looked for the size
    // or the turn again although it was told both.
    EXPECT_LE(decodeTold, c.toldWalks * pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Walk,
    testing::Values(
        WalkCase{"JpegFillBytes", "jpg",
                 [] {
                     // Any number of FF bytes may stand before a marker's code. These 2 MiB lead
                     // up to the Exif marker, and a reader that took them one read each would need
                     // two million.
                     return JpegWith({QByteArray(2 << 20, '\xff'), Marker(0xe1, Exif(6))});
                 },
                 6, 1, 2, 1},
        WalkCase{"JpegEmptyApp2", "jpg",
                 [] {
                     // Four bytes each, FF E2 00 02, so 2,000,000 bytes in all: 30 whole pieces
                     // and 34 reads allowed for half a million segments.
                     return JpegWith({Marker(0xe2, {}).repeated(500'000), Marker(0xe1, Exif(8))});
                 },
                 8, 1, 2, 1},
        WalkCase{"JpegTinyExif", "jpg",
                 [] {
                     // The first Exif block decides, so neither the 3 of the later ones nor the 8
                     // of the XMP may come out. The 60,000 later blocks are 36 bytes each, and
                     // passing over them must not cost a read apiece.
                     return JpegWith({Marker(0xe1, Exif(6)), Marker(0xe1, Exif(3)).repeated(60'000),
                                      XmpMarker(Element("8"))});
                 },
                 6, 1, 2, 1},
        WalkCase{"ProgressiveJpegEmptyApp2ThenXmp", "jpg",
                 [] {
                     JpegSpec spec;
                     spec.progressive = true;
                     QByteArray jpeg = MakeJpeg(spec);
                     // Put in by hand behind the two bytes of the start-of-image marker, as
                     // JpegWith works on Qt's own picture and not on this progressive one.
                     return jpeg.insert(
                         2, Marker(0xe2, {}).repeated(500'000) + XmpMarker(Element("3")));
                 },
                 3, 1, 2, 1},
        WalkCase{"PngEmptyChunks", "png",
                 [] {
                     // The small first letter marks a chunk as ancillary, so a decoder that does
                     // not know it has to pass over it. Each is 12 bytes, so a run of 100,000 is
                     // 1.2 MB.
                     QByteArray const empty = Chunk("prVt", {});
                     // One run before the pixels and one behind them, with the packet last: the
                     // walk for the orientation has to cross both.
                     return PngWith({empty.repeated(100'000)},
                                    {empty.repeated(100'000), XmpChunk(Element("8"))});
                 },
                 8, 2, 3, 1},
        WalkCase{"PngLargeExif", "png",
                 [] {
                     // One large chunk in place of many small ones. The 3 in it must not come out,
                     // since eXIf is not read for the orientation, and its 2 MiB of padding are
                     // walked over.
                     return PngWith({Chunk("eXIf", Exif(3).mid(6) + QByteArray(2 << 20, '\0')),
                                     XmpChunk(Element("6"))});
                 },
                 6, 2, 3, 1},
        WalkCase{"GifEmptyApplicationExtensions", "gif",
                 [] {
                     // An application extension whose first length is zero, so that it ends at
                     // once. At three bytes each, these make 2.1 MB ahead of the packet.
                     return Gif() + QByteArray("\x21\xff\x00", 3).repeated(700'000) +
                            GifXmp(Element("6")) + GifEnd();
                 },
                 6, 2, 4, 1},
        WalkCase{"GifLongPacket", "gif",
                 [] { return Gif() + GifXmp(LongPacket(2 << 20, "3")) + GifEnd(); }, 3, 2, 4, 1},
        WalkCase{"BmpRleCodesThenALongPacket", "bmp",
                 [] { return RleBitmap(QByteArray::fromStdString(LongPacket(2 << 20, "8"))); }, 8,
                 2, 4, 1}),
    [](testing::TestParamInfo<WalkCase> const& info) { return info.param.label; });

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// The rows of the JPEG at path as the layer reader decodes them; none where
// it refuses it.
std::optional<std::vector<unsigned char>> JpegRows(QString const& path) {
    // Filled row after row by the second callback, which needs the width and the channels that the
    // first one sets. The layout must therefore be announced before any row arrives.
    std::vector<unsigned char> samples;
    int width = 0;
    int channels = 0;
    bool const decoded =
        DecodeLayerPicture(path, INT_MAX, INT_MAX,
                           {[&](int w, int, PixelOrganization const& layout) {
                                width = w;
                                channels = layout.totalChannels;
                            },
                            [&](unsigned char const* row) {
                                samples.insert(samples.end(), row, row + width * channels);
                            }});
    // Rows gathered before a failure are dropped, so a refused file never compares equal to a
    // partly decoded one.
    if (!decoded) return std::nullopt;
    return samples;
}

// The segments before its first scan that the decoder only steps over
// (comments, application segments but JFIF's and Adobe's), and fill bytes
// before them, are stepped over before it meets them, and its tables too
// where only the header is read: the rows are those of the picture without
// them, and a segment that runs past the end still refuses the file, as the
// decoder refused it.
using JpegSegmentsTest = PhotoFileTest;

TEST_F(JpegSegmentsTest, SegmentsTheDecoderStepsOverChangeNoRow) {
    QString const plain = Put(QStringLiteral("plain.jpg"), JpegWith({}));
    std::optional<std::vector<unsigned char>> const expected = JpegRows(plain);
    // Without this, two refusals would compare equal further down and the test would prove
    // nothing.
    ASSERT_TRUE(expected);
    QList<QByteArray> segments{QByteArray(1000, '\xff')};
    // Starts past 0xe0 and leaves out 0xee, the two application segments whose content the decoder
    // looks at. The bodies are 225 to 239 letters "a", so none begins like a known kind of
    // segment.
    for (int code = 0xe1; code <= 0xef; ++code) {
        if (code != 0xee) segments.append(Marker(code, QByteArray(code, 'a')).repeated(50));
    }
    segments.append(Marker(0xfe, QByteArray("a comment")).repeated(20'000));
    // Empty Huffman tables, which the picture's own replace.
    segments.append(Marker(0xc4, QByteArray(17, '\0')).repeated(20'000));
    // Longer than a 64 KiB piece, so the run of fill bytes crosses from one piece into the next at
    // least once.
    segments.append(QByteArray(70'000, '\xff'));
    // Close to the 65,533 bytes a segment can hold, so it is stepped over by its length into
    // another piece of the file.
    segments.append(Marker(0xfe, QByteArray(65'000, 'c')));
    QString const stepped = Put(QStringLiteral("stepped.jpg"), JpegWith(segments));
    EXPECT_EQ(JpegRows(stepped), expected);
    EXPECT_TRUE(ReadLayerPictureHeader(stepped).IsPicture());
    // The 30 bytes kept are 2 of the start marker, 4 of the empty segment, 4 of the comment's
    // marker and length, and 20 of its 100 bytes of text. The stated length thus runs 80 bytes
    // past the end.
    QByteArray const cut =
        JpegWith({Marker(0xe2, {}), Marker(0xfe, QByteArray(100, 'c'))}).left(30);
    QString const past = Put(QStringLiteral("past.jpg"), cut);
    EXPECT_FALSE(ReadLayerPictureHeader(past).IsPicture());
    EXPECT_FALSE(JpegRows(past));
    // The header reads no table: one the decoder refuses is the decoding's
    // fault.
    QString const table =
        Put(QStringLiteral("table.jpg"),
            JpegWith({Marker(0xc4, QByteArray(1, '\0') + QByteArray(16, '\xff'))}));
    EXPECT_TRUE(ReadLayerPictureHeader(table).IsPicture());
    EXPECT_FALSE(JpegRows(table));
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

// Carried by a PNG's XMP chunk, as a layer picture's file carries it, a
// packet records what it records alone.
TEST_P(PacketOrientation, IsReadSoFromAFile) {
    PacketCase const& c = GetParam();
    QTemporaryDir const dir;
    QString const path = dir.filePath(QStringLiteral("packet.png"));
    WriteFile(path, PngWith({XmpChunk(c.packet)}));
    // The file's reading has no empty answer: a packet without an orientation and a refused one
    // both give 1.
    EXPECT_EQ(LayerPictureOrientation(platform::RegularFile(path)), c.orientation.value_or(1));
}

using PacketInPieces = PhotoFileTest;

// A packet is parsed only where its bytes may name the orientation, which is
// looked for a piece of the file at a time: a name that a piece's end cuts,
// in UTF-8 or UTF-16, is found all the same.
TEST_F(PacketInPieces, ANameCutByAPiecesEndIsFound) {
    constexpr qsizetype kPiece = qsizetype{64} << 10;
    for (bool const wide : {false, true}) {
        // Padding inside tiff:Make moves the orientation's name further into the file, by one byte
        // a letter in UTF-8 and by two in UTF-16, and changes nothing else ahead of it.
        auto const file = [&](int pad) {
            std::string const packet = Packet("<tiff:Make>" + std::string(std::size_t(pad), 'a') +
                                              "</tiff:Make><tiff:Orientation>6</tiff:Orientation>");
            return PngWith({XmpChunk(wide ? Utf16(packet) : packet)});
        };
        // Eleven letters with a zero after each but the last: 21 bytes. The length is stated
        // because the literal holds zeros.
        QByteArray const name =
            wide ? QByteArray("O\0r\0i\0e\0n\0t\0a\0t\0i\0o\0n", 21) : QByteArray("Orientation");
        int const step = wide ? 2 : 1;
        // Picks the padding that starts the name 24 bytes before the first piece ends. The name
        // takes 11 or 22 bytes, so it lies wholly inside that piece to begin with.
        int const first = int(kPiece - file(0).indexOf(name)) / step - 24 / step;
        // Moves the name on until it starts 2 bytes behind the piece's end, so that on the way the
        // end falls at each letter in turn. UTF-16 goes two bytes a step, hence the division; an
        // odd distance there costs one byte by rounding and makes the cuts fall inside letters.
        for (int pad = first; pad <= first + 26 / step; ++pad) {
            SCOPED_TRACE(testing::Message() << (wide ? "UTF-16 " : "UTF-8 ") << pad);
            QString const path = Put(QStringLiteral("cut.png"), file(pad));
            EXPECT_EQ(LayerPictureOrientation(platform::RegularFile(path)), 6);
        }
    }
}

}  // namespace
}  // namespace velmo::test

namespace velmo::test {
namespace {

using RewrittenLayerTest = PhotoFileTest;

// A picture rewritten while its header is read may be cut short between the
// walk over its markers and the read of its Exif block: it then tells no
// orientation, and nothing past what the file still holds is read.
TEST_F(RewrittenLayerTest, AnExifBlockCutAfterItsWalkTellsNoOrientation) {
    QByteArray const jpeg = JpegWith({Marker(0xe1, Exif(6))});
    // Where the Exif body starts: 2 bytes of start marker, then 4 of the segment's marker and
    // length.
    qint64 const body = 2 + 4;
    // -1 leaves the file whole, as the control that does tell 6. The others empty it, end it right
    // where the body starts, and end it 5 bytes in, inside the six-byte "Exif" prefix.
    for (qint64 const cut : {qint64(-1), qint64(0), body, body + 5}) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        QString const path = Put(QStringLiteral("rewritten.jpg"), jpeg);
        // Opened once, before the cut. QFile::resize shortens the same file in place, so this open
        // file then meets the new end.
        platform::RegularFile const file(path);
        JpegOrientationLook look;
        {
            // This reader lives for the walk alone. The read after the cut gets a new one, so that
            // no bytes held from before the cut can answer for the file.
            platform::ForwardReader bytes(file);
            // Starts behind the start marker, and each step's end is the next one's beginning.
            // Only whole segments are shown to the look; other steps are merely passed, and kStop
            // is the one way out.
            for (qint64 at = 2;;) {
                JpegHeaderStep const step = JpegHeaderStepAt(bytes, at);
                if (step.kind == JpegHeaderStep::Kind::kStop) break;
                if (step.kind == JpegHeaderStep::Kind::kSegment) look.Passed(bytes, step);
                at = step.end;
            }
        }
        if (cut >= 0) {
            ASSERT_TRUE(QFile::resize(path, cut));
        }
        platform::ForwardReader bytes(file);
        // The look noted the block during the walk but reads its content only now, so with the
        // file cut it finds too little and gives no value, instead of an orientation made from
        // missing bytes.
        EXPECT_EQ(look.Orientation(bytes), cut < 0 ? std::optional<int>(6) : std::nullopt);
    }
}

}  // namespace
}  // namespace velmo::test
