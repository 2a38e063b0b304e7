// What a copy of a photo says about itself: its XMP however large, the
// camera's maker notes, its creator tool and, after a turn, its pixels.
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocale>
#include <QScopeGuard>
#include <QtEndian>
#include <csignal>
#include <exiv2/exiv2.hpp>

#include "host/ImageIO.h"
#include "host/PhotoFiles.h"
#include "host/TiffCodec.h"

namespace velmo::test {
namespace {

using CopyTest = PhotoFileTest;

QByteArray const kXmpSignature("http://ns.adobe.com/xap/1.0/\0", 29);
QByteArray const kExtendedXmpSignature("http://ns.adobe.com/xmp/extension/\0", 35);
char const kXmpNote[] = "http://ns.adobe.com/xmp/note/";

// The bodies of a JPEG's APP1 markers, in file order.
std::vector<QByteArray> App1Bodies(QByteArray const& jpeg) {
    std::vector<QByteArray> bodies;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && std::uint8_t(jpeg[at]) == 0xff) {
        int const marker = std::uint8_t(jpeg[at + 1]);
        int const length = std::uint8_t(jpeg[at + 2]) << 8 | std::uint8_t(jpeg[at + 3]);
        if (marker == 0xda) break;
        if (marker == 0xe1) bodies.push_back(jpeg.mid(at + 4, length - 2));
        at += 2 + length;
    }
    return bodies;
}

// A packet with a title, a description, orientation 1 and thousands of
// keywords: far more than one JPEG marker holds.
std::string LargePacket(int keywords) {
    std::string packet =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
        "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li></rdf:Alt></dc:title>"
        "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Boats at dawn</rdf:li>"
        "</rdf:Alt></dc:description><tiff:Orientation>1</tiff:Orientation>"
        "<photoshop:History>" +
        std::string(40000, 'h') + "</photoshop:History><dc:subject><rdf:Bag>";
    for (int i = 0; i < keywords; ++i)
        packet += "<rdf:li>keyword " + std::to_string(i) + "</rdf:li>";
    return packet + "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>";
}

// A JPEG's XMP as its markers carry it.
struct JpegXmpMarkers {
    std::string main;
    QByteArray extended;
    // What the extension markers name their packet by.
    QByteArray guid;
    int markers = 0;
};

// Reads the markers the standard way and checks that they are made so: each
// within the most a marker holds, one main packet, and the extended packet's
// chunks in order, of one GUID.
JpegXmpMarkers XmpMarkersOf(QString const& path) {
    SCOPED_TRACE(path.toStdString());
    JpegXmpMarkers xmp;
    for (QByteArray const& body : App1Bodies(ReadFile(path))) {
        EXPECT_LE(body.size(), 65533);
        if (body.startsWith(kXmpSignature)) {
            EXPECT_TRUE(xmp.main.empty()) << "a second main packet";
            xmp.main = body.mid(kXmpSignature.size()).toStdString();
        } else if (body.startsWith(kExtendedXmpSignature)) {
            QByteArray const header = body.mid(kExtendedXmpSignature.size(), 40);
            if (xmp.markers > 0) {
                EXPECT_EQ(header.left(32), xmp.guid);
            }
            xmp.guid = header.left(32);
            auto const offset = qFromBigEndian<std::uint32_t>(header.constData() + 36);
            EXPECT_EQ(offset, std::uint32_t(xmp.extended.size()));
            xmp.extended += body.mid(kExtendedXmpSignature.size() + 40);
            ++xmp.markers;
        }
    }
    return xmp;
}

// The extended packet is named by its MD5, in the main packet and in its markers.
void ExpectNamedByItsDigest(JpegXmpMarkers const& xmp) {
    std::string const guid = XmpGuid(xmp.extended.toStdString());
    EXPECT_EQ(XmpText(xmp.main, kXmpNote, "HasExtendedXMP"), guid);
    EXPECT_EQ(xmp.guid.toStdString(), guid);
}

// A packet too large for one marker is split the standard way and read back whole.
TEST_F(CopyTest, LargeXmpTravelsInExtensionMarkers) {
    int const keywords = 6000;
    TiffSpec spec;
    spec.xmp = LargePacket(keywords);
    ASSERT_GT(spec.xmp.size(), 150000u);
    QString const source = Put(QStringLiteral("large.tif"), MakeTiff(spec));
    ImageIO io;
    io.ReadImage(source);
    QString const copy = Path(QStringLiteral("copy.jpg"));
    QString const again = Path(QStringLiteral("again.jpg"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    io.ReadImage(copy);
    io.WriteImage(copy, again, io.InputBuffer(), 0.9f);
    for (QString const& path : {copy, again}) {
        SCOPED_TRACE(path.toStdString());
        JpegXmpMarkers const xmp = XmpMarkersOf(path);
        // Readers that know no extended XMP still see what matters.
        EXPECT_EQ(XmpText(xmp.main, NS_DC, "title[1]"), "Harbour");
        EXPECT_EQ(XmpText(xmp.main, NS_DC, "description[1]"), "Boats at dawn");
        EXPECT_EQ(XmpText(xmp.main, NS_XAP, "CreatorTool"), "Tarnwick Velmo");
        EXPECT_EQ(XmpText(xmp.main, NS_TIFF, "Orientation"), "1");
        ExpectNamedByItsDigest(xmp);
        std::string const whole = PacketOf(path);
        EXPECT_EQ(XmpText(whole, NS_DC, "subject[1]"), "keyword 0");
        EXPECT_EQ(XmpText(whole, NS_DC, ("subject[" + std::to_string(keywords) + "]").c_str()),
                  "keyword " + std::to_string(keywords - 1));
        EXPECT_EQ(XmpText(whole, NS_PHOTOSHOP, "History").size(), 40000u);
        EXPECT_EQ(XmpText(whole, NS_DC, "title[1]"), "Harbour");
    }
}

char const kLab[] = "http://example.com/ns/lab/1.0/";

std::string Description(std::string const& properties) {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" "
           "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
           "xmlns:lab=\"http://example.com/ns/lab/1.0/\">" +
           properties + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

// Megabytes of what makes extended packets large: Photoshop's document
// ancestors, tens of thousands of ids in one bag, and thousands of
// properties of their own, which the toolkit takes in time that grows with
// the square of their number. Beside them, properties the main packet and the
// camera's tags give too, and what a copy sets itself.
std::string LargeExtendedPacket(int ancestors, int readings) {
    std::string properties = "<photoshop:DocumentAncestors><rdf:Bag>";
    for (int i = 0; i < ancestors; ++i) {
        properties += "<rdf:li>xmp.did:" + std::to_string(1000000000 + i) + "</rdf:li>";
    }
    properties += "</rdf:Bag></photoshop:DocumentAncestors>";
    for (int i = 0; i < readings; ++i) {
        std::string const n = std::to_string(i);
        properties +=
            "<lab:reading" + n + ">" + std::string(200, 'r') + n + "</lab:reading" + n + ">";
    }
    return Description(properties +
                       "<dc:subject><rdf:Bag><rdf:li>from the extended packet</rdf:li></rdf:Bag>"
                       "</dc:subject><tiff:Orientation>8</tiff:Orientation>"
                       "<xmp:CreatorTool>Someone Else</xmp:CreatorTool>"
                       "<tiff:Make>Another Camera</tiff:Make>");
}

std::string MainPacketNaming(std::string const& extended) {
    return Description(
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Harbour</rdf:li></rdf:Alt></dc:title>"
        "<dc:subject><rdf:Bag><rdf:li>from the main packet</rdf:li></rdf:Bag></dc:subject>"
        "<tiff:Orientation>1</tiff:Orientation><xmpNote:HasExtendedXMP>" +
        XmpGuid(extended) + "</xmpNote:HasExtendedXMP>");
}

// An extended packet of megabytes reaches every copy whole, as the toolkit
// merges it: its properties win over the main packet's, the camera's tags
// over both, and what a copy sets itself is the copy's.
TEST_F(CopyTest, AnExtendedPacketOfMegabytesIsCarriedWhole) {
    int const ancestors = 60000;
    int const readings = 3000;
    JpegSpec spec;
    spec.exif = ExifBlock(1);
    spec.extendedXmp = LargeExtendedPacket(ancestors, readings);
    spec.xmp = MainPacketNaming(spec.extendedXmp);
    ASSERT_GT(spec.extendedXmp.size(), 1500000u);
    QString const source = Put(QStringLiteral("large.jpg"), MakeJpeg(spec));
    QString const jpeg = Path(QStringLiteral("copy.jpg"));
    QString const tiff = Path(QStringLiteral("copy.tif"));
    QString const jpegAgain = Path(QStringLiteral("again.jpg"));
    QString const fromTiff = Path(QStringLiteral("from-tiff.jpg"));
    ImageIO io;
    io.ReadImage(source);
    EXPECT_EQ(io.InputBuffer()->bounds, IntRect(0, 0, 32, 16));
    io.WriteImage(source, jpeg, io.InputBuffer(), 0.9f);
    io.WriteImage(source, tiff, io.InputBuffer(), 0.9f);
    io.ReadImage(jpeg);
    io.WriteImage(jpeg, jpegAgain, io.InputBuffer(), 0.9f);
    io.ReadImage(tiff);
    EXPECT_EQ(io.InputBuffer()->bounds, IntRect(0, 0, 32, 16));
    io.WriteImage(tiff, fromTiff, io.InputBuffer(), 0.9f);
    for (QString const& path : {jpeg, tiff, jpegAgain, fromTiff}) {
        SCOPED_TRACE(path.toStdString());
        if (path.endsWith(QLatin1String(".jpg"))) {
            JpegXmpMarkers const xmp = XmpMarkersOf(path);
            EXPECT_GT(xmp.markers, 20);
            EXPECT_EQ(XmpText(xmp.main, NS_DC, "title[1]"), "Harbour");
            EXPECT_EQ(XmpText(xmp.main, NS_XAP, "CreatorTool"), "Tarnwick Velmo");
            EXPECT_EQ(XmpText(xmp.main, NS_TIFF, "Orientation"), "1");
            ExpectNamedByItsDigest(xmp);
        }
        ParsedXmp const whole(PacketOf(path));
        std::string const last = "DocumentAncestors[" + std::to_string(ancestors) + "]";
        std::string const beyond = "DocumentAncestors[" + std::to_string(ancestors + 1) + "]";
        EXPECT_EQ(whole.Text(NS_PHOTOSHOP, "DocumentAncestors[1]"), "xmp.did:1000000000");
        EXPECT_EQ(whole.Text(NS_PHOTOSHOP, last.c_str()),
                  "xmp.did:" + std::to_string(1000000000 + ancestors - 1));
        EXPECT_EQ(whole.Text(NS_PHOTOSHOP, beyond.c_str()), "");
        for (int const i : {0, readings / 2, readings - 1}) {
            std::string const name = "reading" + std::to_string(i);
            EXPECT_EQ(whole.Text(kLab, name.c_str()), std::string(200, 'r') + std::to_string(i));
        }
        EXPECT_EQ(whole.Text(NS_DC, "title[1]"), "Harbour");
        EXPECT_EQ(whole.Text(NS_DC, "subject[1]"), "from the extended packet");
        EXPECT_EQ(whole.Text(NS_DC, "subject[2]"), "");
        EXPECT_EQ(whole.Text(NS_TIFF, "Make"), "VelmoCamera");
        EXPECT_EQ(whole.Text(NS_XAP, "CreatorTool"), "Tarnwick Velmo");
        EXPECT_EQ(whole.Text(NS_TIFF, "Orientation"), "1");
        EXPECT_EQ(whole.Text(kXmpNote, "HasExtendedXMP"), "");
    }
}

// An extended packet of many namespaces declared around many small
// descriptions, as the toolkit reads it, reaches the copy whole: every
// description declares the namespaces it uses, not all of them.
TEST_F(CopyTest, AnExtendedPacketOfManyNamespacesAndDescriptionsIsCarriedWhole) {
    int const namespaces = 2000;
    auto uri = [](int i) { return "http://example.com/ns/" + std::to_string(i) + "/"; };
    std::string extended =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"";
    for (int i = 0; i < namespaces; ++i) {
        extended += " xmlns:n" + std::to_string(i) + "=\"" + uri(i) + "\"";
    }
    extended += ">";
    for (int i = 0; i < namespaces; ++i) {
        std::string const n = "n" + std::to_string(i);
        extended += "<rdf:Description rdf:about=\"\"><" + n + ":p>" + std::to_string(i) + "</" + n +
                    ":p></rdf:Description>";
    }
    extended += "</rdf:RDF></x:xmpmeta>";
    JpegSpec spec;
    spec.extendedXmp = extended;
    spec.xmp = MainPacketNaming(extended);
    QString const source = Put(QStringLiteral("namespaces.jpg"), MakeJpeg(spec));
    ParsedXmp const read(PacketOf(source));
    ASSERT_EQ(read.Text(uri(namespaces - 1).c_str(), "p"), std::to_string(namespaces - 1));
    ImageIO io;
    io.ReadImage(source);
    QString const copy = Path(QStringLiteral("copy.jpg"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    JpegXmpMarkers const xmp = XmpMarkersOf(copy);
    ExpectNamedByItsDigest(xmp);
    ParsedXmp const whole(PacketOf(copy));
    for (int i = 0; i < namespaces; ++i) {
        EXPECT_EQ(whole.Text(uri(i).c_str(), "p"), std::to_string(i)) << i;
    }
    EXPECT_EQ(whole.Text(NS_DC, "title[1]"), "Harbour");
}

// An extended packet the toolkit would pass over stays out of the copy:
// one that is no XMP, one a chunk of which is missing, and chunks the main
// packet does not name.
TEST_F(CopyTest, AnExtendedPacketTheToolkitPassesOverStaysOut) {
    std::string const extended = LargeExtendedPacket(20000, 0);
    std::string const broken = extended.substr(0, extended.size() - 40);
    struct Case {
        char const* name;
        std::string main;
        QByteArray file;
    };
    JpegSpec notXmp;
    notXmp.extendedXmp = broken;
    notXmp.xmp = MainPacketNaming(broken);
    JpegSpec unnamed;
    unnamed.extendedXmp = extended;
    unnamed.xmp = MainPacketNaming("another packet");
    JpegSpec named;
    named.extendedXmp = extended;
    named.xmp = MainPacketNaming(extended);
    // The second of the extended packet's markers taken out.
    QByteArray gap = MakeJpeg(named);
    qsizetype const first = gap.indexOf(kExtendedXmpSignature);
    qsizetype const second = gap.indexOf(kExtendedXmpSignature, first + 1);
    int const length = std::uint8_t(gap[second - 2]) << 8 | std::uint8_t(gap[second - 1]);
    gap.remove(second - 4, length + 2);
    Case const cases[] = {
        {"not XMP", notXmp.xmp, MakeJpeg(notXmp)},
        {"a chunk missing", named.xmp, gap},
        {"not named", unnamed.xmp, MakeJpeg(unnamed)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const source = Put(QStringLiteral("source.jpg"), c.file);
        ImageIO io;
        io.ReadImage(source);
        QString const copy = Path(QStringLiteral("copy.jpg"));
        io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
        JpegXmpMarkers const xmp = XmpMarkersOf(copy);
        EXPECT_EQ(xmp.markers, 0);
        EXPECT_EQ(XmpText(xmp.main, NS_DC, "title[1]"), "Harbour");
        EXPECT_EQ(XmpText(xmp.main, NS_DC, "subject[1]"), "from the main packet");
        EXPECT_EQ(XmpText(xmp.main, kXmpNote, "HasExtendedXMP"), "");
        EXPECT_EQ(XmpText(xmp.main, NS_PHOTOSHOP, "DocumentAncestors[1]"), "");
    }
}

// Metadata past the bound refuses the photo before any of it is parsed,
// with words that name it, and no copy is made.
TEST_F(CopyTest, XmpPastTheBoundRefusesThePhoto) {
    auto const restored = qScopeGuard([locale = QLocale()] { QLocale::setDefault(locale); });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QString const jpeg = Path(QStringLiteral("long.jpg"));
    QString const tiff = Path(QStringLiteral("long.tif"));
    ASSERT_EQ(WriteJpegWithLongXmp(jpeg, 135000000), 135155012u);
    ASSERT_EQ(WriteTiffWithLongXmp(tiff, 135155012), 135155012u);
    for (QString const& path : {jpeg, tiff}) {
        EXPECT_EQ(ReadFailure(path).toStdString(),
                  "The photo's XMP metadata is too large: it takes 135.2 MB, and a photo may hold "
                  "at most 128 MB of it.")
            << path.toStdString();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"long.jpg", "long.tif"}));
}

// Exif with a Canon maker note, whose values lie at offsets counted from the
// start of the Exif block, made here with libexiv2.
QByteArray CanonExif(int orientation, bool bigEndian) {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Canon";
    exif["Exif.Image.Model"] = "Canon EOS Velmo";
    exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Canon.ImageType"] = "Canon EOS Velmo Test Image";
    exif["Exif.Canon.FirmwareVersion"] = "Firmware Version 1.2.3";
    exif["Exif.Canon.OwnerName"] = "Maker Note Owner";
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, nullptr, 0, bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian,
                              exif);
    return QByteArray(reinterpret_cast<char const*>(blob.data()), qsizetype(blob.size()));
}

// A tag of the file's Exif as libexiv2 reads it; empty when it has none.
std::string ExifTag(QString const& path, char const* key) {
    Exiv2::Image::AutoPtr const image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData const& data = image->exifData();
    auto const it = data.findKey(Exiv2::ExifKey(key));
    return it == data.end() ? std::string() : it->toString();
}

void ExpectCanonMakerNote(QString const& path) {
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(ExifTag(path, "Exif.Canon.ImageType"), "Canon EOS Velmo Test Image");
    EXPECT_EQ(ExifTag(path, "Exif.Canon.FirmwareVersion"), "Firmware Version 1.2.3");
    EXPECT_EQ(ExifTag(path, "Exif.Canon.OwnerName"), "Maker Note Owner");
    EXPECT_EQ(ExifTag(path, "Exif.Image.Model"), "Canon EOS Velmo");
    EXPECT_EQ(ExifTag(path, "Exif.Photo.ExposureTime"), "1/250");
}

// Moving Exif into and out of a TIFF, turned or not, keeps the maker note readable.
TEST_F(CopyTest, CameraMakerNotesStayValid) {
    for (bool const bigEndian : {false, true}) {
        for (int const orientation : {1, 6}) {
            SCOPED_TRACE(testing::Message()
                         << "big-endian " << bigEndian << " orientation " << orientation);
            JpegSpec spec;
            spec.exif = CanonExif(orientation, bigEndian);
            QString const source = Put(QStringLiteral("canon.jpg"), MakeJpeg(spec));
            ExpectCanonMakerNote(source);
            QString const tiff = Path(QStringLiteral("copy.tif"));
            QString const jpeg = Path(QStringLiteral("copy.jpg"));
            QString const tiffAgain = Path(QStringLiteral("again.tif"));
            QString const jpegAgain = Path(QStringLiteral("again.jpg"));
            ImageIO io;
            io.ReadImage(source);
            io.WriteImage(source, tiff, io.InputBuffer(), 0.9f);
            io.WriteImage(source, jpeg, io.InputBuffer(), 0.9f);
            io.ReadImage(tiff);
            io.WriteImage(tiff, tiffAgain, io.InputBuffer(), 0.9f);
            io.WriteImage(tiff, jpegAgain, io.InputBuffer(), 0.9f);
            for (QString const& copy : {tiff, jpeg, tiffAgain, jpegAgain}) {
                ExpectCanonMakerNote(copy);
                EXPECT_EQ(ExifTag(copy, "Exif.Image.Orientation"), "1");
            }
            EXPECT_EQ(TiffSamples(tiffAgain), TiffSamples(tiff));
        }
    }
}

// A maker note libexiv2 does not know keeps its place in the Exif block of a
// TIFF copy, so its own offsets still hold; where the block must be laid out
// anew, it is left out rather than moved.
TEST_F(CopyTest, AnUnknownMakerNoteStaysInPlaceOrIsLeftOut) {
    char const bytes[] = "VELMONOTE\0\0\0\x20\0\0\0private camera data";
    QByteArray const note(bytes, sizeof bytes - 1);
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "VelmoCamera";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 60);
    Exiv2::DataValue value(reinterpret_cast<Exiv2::byte const*>(note.constData()),
                           long(note.size()), Exiv2::littleEndian, Exiv2::undefined);
    exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &value);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, nullptr, 0, Exiv2::littleEndian, exif);
    JpegSpec spec;
    spec.exif = QByteArray(reinterpret_cast<char const*>(blob.data()), qsizetype(blob.size()));
    QString const source = Put(QStringLiteral("camera.jpg"), MakeJpeg(spec));
    QString const tiff = Path(QStringLiteral("copy.tif"));
    QString const jpeg = Path(QStringLiteral("copy.jpg"));
    ImageIO io;
    io.ReadImage(source);
    io.WriteImage(source, tiff, io.InputBuffer(), 0.9f);
    EXPECT_EQ(ReadFile(tiff).indexOf(note), spec.exif.indexOf(note));
    std::string const stored = ExifTag(source, "Exif.Photo.MakerNote");
    EXPECT_EQ(ExifTag(tiff, "Exif.Photo.MakerNote"), stored);
    io.ReadImage(tiff);
    io.WriteImage(tiff, jpeg, io.InputBuffer(), 0.9f);
    EXPECT_EQ(ExifTag(jpeg, "Exif.Photo.MakerNote"), "");
    EXPECT_EQ(ExifTag(jpeg, "Exif.Photo.ExposureTime"), "1/60");
    EXPECT_EQ(ExifTag(jpeg, "Exif.Image.Make"), "VelmoCamera");
}

// The creator tool is the product's identity, whatever the program calls itself.
TEST_F(CopyTest, TheCreatorToolIsTheProductsName) {
    QString const organisation = QCoreApplication::organizationName();
    QString const application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("host_tests"));
    QString const source = Put(QStringLiteral("plain.jpg"), MakeJpeg(JpegSpec()));
    ImageIO io;
    io.ReadImage(source);
    for (QString const& name : {QStringLiteral("copy.jpg"), QStringLiteral("copy.tif")}) {
        io.WriteImage(source, Path(name), io.InputBuffer(), 0.9f);
        EXPECT_EQ(XmpText(EmbeddedXmp(Path(name)), NS_XAP, "CreatorTool"), "Tarnwick Velmo")
            << name.toStdString();
    }
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
}

// A camera JPEG of 32 x 16 stored sideways, with a thumbnail and its pixel size.
QByteArray SidewaysCameraExif() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "VelmoCamera";
    exif["Exif.Image.Orientation"] = std::uint16_t(6);
    exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
    exif["Exif.Image.YResolution"] = Exiv2::URational(150, 1);
    exif["Exif.Photo.PixelXDimension"] = std::uint32_t(32);
    exif["Exif.Photo.PixelYDimension"] = std::uint32_t(16);
    JpegSpec thumbnail;
    thumbnail.width = 8;
    thumbnail.height = 4;
    QByteArray const thumb = MakeJpeg(thumbnail);
    Exiv2::ExifThumb(exif).setJpegThumbnail(reinterpret_cast<Exiv2::byte const*>(thumb.constData()),
                                            long(thumb.size()));
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, nullptr, 0, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<char const*>(blob.data()), qsizetype(blob.size()));
}

// After a turn upright, the tags describe the turned pixels and the old
// thumbnail is gone.
TEST_F(CopyTest, ATurnedCopyDescribesItsNewPixels) {
    JpegSpec spec;
    spec.exif = SidewaysCameraExif();
    QString const source = Put(QStringLiteral("sideways.jpg"), MakeJpeg(spec));
    ASSERT_FALSE(ExifTag(source, "Exif.Thumbnail.JPEGInterchangeFormat").empty());
    ImageIO io;
    io.ReadImage(source);
    ASSERT_EQ(io.InputBuffer()->bounds, IntRect(0, 0, 16, 32));
    for (QString const& name : {QStringLiteral("copy.jpg"), QStringLiteral("copy.tif")}) {
        SCOPED_TRACE(name.toStdString());
        QString const copy = Path(name);
        io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
        EXPECT_EQ(ExifTag(copy, "Exif.Photo.PixelXDimension"), "16");
        EXPECT_EQ(ExifTag(copy, "Exif.Photo.PixelYDimension"), "32");
        EXPECT_EQ(ExifTag(copy, "Exif.Thumbnail.JPEGInterchangeFormat"), "");
        std::string const packet = PacketOf(copy);
        EXPECT_EQ(XmpText(packet, NS_EXIF, "PixelXDimension"), "16");
        EXPECT_EQ(XmpText(packet, NS_EXIF, "PixelYDimension"), "32");
        EXPECT_EQ(XmpText(EmbeddedXmp(copy), NS_TIFF, "XResolution"), "150/1");
        EXPECT_EQ(XmpText(packet, NS_TIFF, "Orientation"), "1");
    }
    EXPECT_EQ(ExifTag(Path(QStringLiteral("copy.jpg")), "Exif.Image.XResolution"), "150/1");
}

// How a TIFF source stored its pixels is no part of a JPEG copy's packet.
TEST_F(CopyTest, TiffStorageTagsStayOutOfAJpegCopy) {
    TiffSpec spec;
    spec.compression = 5;  // LZW
    spec.bitsPerSample = 16;
    spec.xmp = XmpPacket("Pier", 0);
    QString const source = Put(QStringLiteral("deep.tif"), MakeTiff(spec));
    ImageIO io;
    io.ReadImage(source);
    QString const copy = Path(QStringLiteral("copy.jpg"));
    io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
    std::string const packet = EmbeddedXmp(copy);
    for (char const* tag :
         {"Compression", "PlanarConfiguration", "BitsPerSample", "SamplesPerPixel",
          "PhotometricInterpretation", "ImageWidth", "ImageLength"}) {
        EXPECT_EQ(XmpText(packet, NS_TIFF, tag), "") << tag;
    }
    EXPECT_EQ(XmpText(packet, NS_DC, "title[1]"), "Pier");
}

// Records what is written into it, and how much at most at once.
class RecordingDevice : public QBuffer {
public:
    qint64 largestWrite = 0;

protected:
    qint64 writeData(char const* data, qint64 size) override {
        largestWrite = std::max(largestWrite, size);
        return QBuffer::writeData(data, size);
    }
};

// A 16-bit TIFF goes to its file as it is made, never whole from memory.
TEST_F(CopyTest, ASixteenBitTiffIsWrittenPieceByPiece) {
    ZkImageBuffer pixels(IntRect(0, 0, 1500, 1000), 2, 3);
    for (int y = 0; y < 1000; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(pixels.PixelAddress(0, y));
        for (int i = 0; i < 1500 * 3; ++i) row[i] = std::uint16_t((i * 7 + y * 13) % 32769);
    }
    RecordingDevice device;
    ASSERT_TRUE(device.open(QIODevice::ReadWrite));
    EncodeTiff(device, pixels, PhotoProperties(), std::string(), 1);
    EXPECT_GT(device.size(), 9'000'000);
    EXPECT_LE(device.largestWrite, 1 << 20);
    QString const written = Put(QStringLiteral("deep.tif"), device.data());
    ImageIO io;
    io.ReadImage(written);
    ZkImageBuffer const& back = *io.InputBuffer();
    ASSERT_EQ(back.bounds, pixels.bounds);
    for (int y = 0; y < 1000; y += 111) {
        EXPECT_EQ(std::memcmp(back.PixelAddress(0, y), pixels.PixelAddress(0, y), 1500 * 6), 0)
            << y;
    }
}

// A TIFF copy that meets a full disk half way leaves nothing behind.
TEST_F(CopyTest, AFullDiskDuringATiffCopyLeavesNoFile) {
    QString const source = Put(QStringLiteral("source.jpg"), MakeJpeg(JpegSpec()));
    ImageIO io;
    io.ReadImage(source);
    auto const big = std::make_shared<ZkImageBuffer>(IntRect(0, 0, 400, 300), 2, 3);
    std::memset(big->data, 0, std::size_t(big->rowBytes) * 300);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    try {
        io.WriteImage(source, Path(QStringLiteral("copy.tif")), big, 0.9f);
    } catch (ImageIOException const& e) {
        message = e.message;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Unable to write image.")))
        << message.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"source.jpg"});
}

}  // namespace
}  // namespace velmo::test
