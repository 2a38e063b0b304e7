// The XMP side of ImageIO, on the exempi toolkit.
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <QFile>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/ProductIdentity.h"
#include "host/DecodeRules.h"
#include "host/ImageIO.h"
#include "host/JpegXmp.h"
#include "host/RegularFile.h"
#include "host/TiffCodec.h"
#include "host/XmpHandles.h"
#include "host/XmpRouting.h"
#include "platform/MemoryFile.h"

namespace {

// JPEG carries at most this much XMP in its one standard marker.
constexpr std::size_t kMaxCompactPacket = 65000;

// How the source stored its pixels: the copy stores them its own way, and
// its own tags say so.
char const* const kStorageTags[] = {
    "ImageWidth",       "ImageLength",      "BitsPerSample",
    "Compression",      "SamplesPerPixel",  "PlanarConfiguration",
    "YCbCrSubSampling", "YCbCrPositioning", "PhotometricInterpretation"};

char const kXmpNote[] = "http://ns.adobe.com/xmp/note/";

// What a copy writes itself, or what describes its own pixels and how they
// are stored: taken from the main packet and the camera's tags, never from
// an extended packet, where it would override what the copy says.
bool SetByTheCopy(XmpPropertyName const& p) {
    if (p.ns == NS_TIFF) {
        if (p.name == "Orientation" || p.name == "XResolution" || p.name == "YResolution") {
            return true;
        }
        for (char const* tag : kStorageTags) {
            if (p.name == tag) return true;
        }
        return false;
    }
    return (p.ns == NS_XAP && p.name == "CreatorTool") ||
           (p.ns == NS_EXIF && (p.name == "PixelXDimension" || p.name == "PixelYDimension")) ||
           (p.ns == kXmpNote && p.name == "HasExtendedXMP");
}

using XmpPropertyNames = std::set<std::pair<std::string, std::string>>;

XmpPropertyNames TopLevelNames(std::string const& packet) {
    XmpPropertyNames names;
    XmpParts parts;
    if (!packet.empty()) {
        RouteXmpProperties(
            packet,
            [&names](XmpPropertyName const& p, std::size_t) {
                names.emplace(p.ns, p.name);
                return XmpPart::kDropped;
            },
            0, parts);
    }
    return names;
}

struct XmpFileCloser {
    void operator()(XmpFilePtr file) const {
        xmp_files_close(file, XMP_CLOSE_NOOPTION);
        xmp_files_free(file);
    }
};
using XmpFileHandle = std::unique_ptr<std::remove_pointer_t<XmpFilePtr>, XmpFileCloser>;

// Opened for reading only: reading a photo must never write to it.
XmpFileHandle OpenForReading(QString const& path) {
    QByteArray const name = QFile::encodeName(path);
    XmpFileHandle file(xmp_files_open_new(name.constData(), XMP_OPEN_READ));
    if (!file) {
        file.reset(xmp_files_open_new(
            name.constData(), XmpOpenFileOptions(XMP_OPEN_READ | XMP_OPEN_USEPACKETSCANNING)));
    }
    return file;
}

// The packet as the file stores it. The toolkit's reconciled view drops a
// tiff:Orientation that no camera tag of the file backs.
XmpHandle StoredPacket(XmpFilePtr file) {
    XmpStringHandle const text(xmp_string_new());
    XmpPacketInfo info{};
    if (!text || !xmp_files_get_xmp_xmpstring(file, text.get(), &info)) return nullptr;
    return XmpHandle(xmp_new(xmp_string_cstr(text.get()), xmp_string_len(text.get())));
}

bool OrientationOf(XmpPtr xmp, int& orientation) {
    std::int32_t value = 0;
    if (!xmp || !xmp_get_property_int32(xmp, NS_TIFF, "Orientation", &value, nullptr)) {
        return false;
    }
    orientation = value;
    return true;
}

// The product's company and name; empty while no application has registered them.
QString CreatorTool() {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    if (!identity) return QString();
    return identity->GetCompanyName() + QLatin1Char(' ') + identity->GetProductName();
}

void SetWhenPresent(XmpPtr xmp, char const* ns, char const* name, int value) {
    if (xmp_has_property(xmp, ns, name)) xmp_set_property_int32(xmp, ns, name, value, 0);
}

// The packet and orientation as the toolkit reads them from the file.
bool ReadThroughToolkit(QString const& path, std::string& packet, int& orientation) {
    XmpFileHandle const file = OpenForReading(path);
    if (!file) return false;
    packet.clear();
    XmpHandle const xmp(xmp_files_get_new_xmp(file.get()));
    if (!xmp) return true;
    packet = SerialiseXmp(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
    // The camera's tag wins over the packet, as the toolkit reconciles them.
    if (!OrientationOf(xmp.get(), orientation)) {
        OrientationOf(StoredPacket(file.get()).get(), orientation);
    }
    return true;
}

// The packet and orientation as the toolkit reads them from a file in memory.
bool ReadXmpInMemory(QByteArray const& bytes, std::string& packet, int& orientation) {
    if (bytes.isEmpty()) return false;
    platform::MemoryFile const file(bytes);
    return !file.Path().isEmpty() && ReadThroughToolkit(file.Path(), packet, orientation);
}

// The properties the camera's tags give, as the toolkit presents them, read
// from a file in memory that holds no packet: they win over any packet's.
bool CameraXmpProperties(QByteArray const& bytes, XmpPropertyNames& names) {
    std::string packet;
    int orientation = 1;
    if (!ReadXmpInMemory(bytes, packet, orientation)) return false;
    names = TopLevelNames(packet);
    return true;
}

// The packet without the given properties and the extended packet's GUID.
std::string PacketWithout(std::string const& packet, XmpPropertyNames const& names) {
    XmpHandle const xmp = ParseXmp(packet);
    if (!xmp) return packet;
    xmp_delete_property(xmp.get(), kXmpNote, "HasExtendedXMP");
    for (auto const& [ns, name] : names) xmp_delete_property(xmp.get(), ns.c_str(), name.c_str());
    return SerialiseXmp(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
}

std::size_t PiecesLength(std::vector<std::string_view> const& pieces) {
    std::size_t length = 0;
    for (std::string_view const piece : pieces) length += piece.size();
    return length;
}

// Throws where a packet of that many bytes was refused as past a bound when
// it was taken apart.
void ThrowWherePastBounds(XmpRouted routed, std::size_t bytes) {
    using Bound = ImageIOException::XmpTooComplex;
    switch (routed) {
        case XmpRouted::kTooLarge:
            throw XmpTooLargeToCopy(bytes, XmpPartsBytesAtMost(bytes));
        case XmpRouted::kTooDeep:
            throw XmpTooComplexToCopy({Bound::kDepth, kXmpDepthAtMost});
        case XmpRouted::kTooManyElements:
            throw XmpTooComplexToCopy({Bound::kElements, kXmpElementsAtMost});
        case XmpRouted::kTooManyAttributes:
            throw XmpTooComplexToCopy({Bound::kAttributes, kXmpAttributesAtMost});
        case XmpRouted::kTooMuchMemory:
            throw XmpTooComplexToCopy({Bound::kMemory, kXmpReadingBytesAtMost});
        case XmpRouted::kDone:
        case XmpRouted::kNotWellFormed:
            return;
    }
}

// The extended packet of a JPEG taken apart into record, which holds the
// main packet, as the toolkit would merge them: its properties win over the
// main packet's, and the camera's tags win over both. Throws, leaving
// record as it was, where the packet is too large or too complex to copy.
void TakeExtendedApart(QByteArray const& file, XmpPropertyNames const& camera, PhotoXmp& record) {
    JpegXmpSegments const segments = FindJpegXmp(file);
    std::vector<std::string_view> const extended =
        ExtendedXmp(segments, ExtendedXmpGuid(segments.main));
    if (extended.empty()) return;
    XmpPropertyNames const mainNames = TopLevelNames(record.packet);
    XmpPropertyNames overridden;
    XmpParts parts;
    parts.extended.reserve(PiecesLength(extended));
    XmpRouted const routed = RouteXmpProperties(
        extended,
        [&](XmpPropertyName const& p, std::size_t) {
            std::pair<std::string, std::string> name(p.ns, p.name);
            if (SetByTheCopy(p) || camera.count(name)) return XmpPart::kDropped;
            if (mainNames.count(name)) overridden.insert(std::move(name));
            return XmpPart::kExtended;
        },
        0, parts);
    ThrowWherePastBounds(routed, PiecesLength(extended));
    // The toolkit passes over an extended packet it cannot read.
    if (routed != XmpRouted::kDone) return;
    if (!overridden.empty()) record.packet = PacketWithout(record.packet, overridden);
    record.extended = std::move(parts.extended);
}

// A JPEG whose XMP goes on in extension markers. The toolkit would parse
// the extended packet into its tree whole, at some fifteen times its bytes
// and in time that grows with the square of its properties: it reads the
// camera's tags and the main packet from copies of the file's header
// without the extension markers. The extended packet is taken apart as text
// only when a copy is written, and a read that writes none pays nothing for
// it: the window reads each photo for its strip and its preview.
bool ReadWithExtendedXmp(QByteArray const& file, PhotoXmp& record, int& orientation) {
    XmpPropertyNames camera;
    std::string packet;
    if (!CameraXmpProperties(JpegHeaderForToolkit(file, false), camera) ||
        !ReadXmpInMemory(JpegHeaderForToolkit(file, true), packet, orientation)) {
        return false;
    }
    record.packet = PacketWithout(packet, {});
    record.extended.clear();
    // The file's bytes are shared, not copied.
    record.unread = [file, camera = std::move(camera)](PhotoXmp& kept) {
        TakeExtendedApart(file, camera, kept);
    };
    return true;
}

// Properties up to this length stay in the packet the toolkit reads, as many
// as fit in a JPEG's main packet beside what reading adds to them.
constexpr std::size_t kKeptPropertyAtMost = 16 << 10;
constexpr std::size_t kKeptPropertiesAtMost = 32 << 10;

// What dc names first: what readers that know no extended XMP should still see.
bool IsTitleOrDescription(XmpPropertyName const& p) {
    return p.ns == NS_DC && (p.name == "title" || p.name == "description");
}

// A TIFF whose packet is more than the toolkit's tree holds well. The toolkit
// reads the camera's tags and the packet's small properties from a TIFF of
// one pixel that carries them; the large ones are kept as text. The camera's
// tags win over the packet, as the toolkit reconciles them.
bool ReadWithLargeXmp(TiffMetadata const& tiff, PhotoXmp& record, int& orientation) {
    XmpPropertyNames camera;
    if (!CameraXmpProperties(TiffOfMetadata(tiff, std::string()), camera)) return false;
    std::size_t kept = 0;
    XmpParts parts;
    parts.extended.reserve(tiff.xmp.size());
    XmpRouted const routed = RouteXmpProperties(
        tiff.xmp,
        [&](XmpPropertyName const& p, std::size_t bytes) {
            if (camera.count({std::string(p.ns), std::string(p.name)})) return XmpPart::kDropped;
            bool const small = bytes <= kKeptPropertyAtMost;
            if (SetByTheCopy(p)) return small ? XmpPart::kMain : XmpPart::kDropped;
            if (small && (IsTitleOrDescription(p) || kept + bytes <= kKeptPropertiesAtMost)) {
                kept += bytes;
                return XmpPart::kMain;
            }
            return XmpPart::kExtended;
        },
        kKeptPropertyAtMost, parts);
    ThrowWherePastBounds(routed, tiff.xmp.size());
    // A packet the toolkit cannot read gives nothing but the camera's tags.
    if (routed != XmpRouted::kDone) parts = XmpParts();
    std::string packet;
    if (!ReadXmpInMemory(TiffOfMetadata(tiff, parts.main.empty() ? std::string()
                                                                 : XmpPacketAround({parts.main})),
                         packet, orientation)) {
        return false;
    }
    record = PhotoXmp{std::move(packet), std::move(parts.extended), {}};
    return true;
}

}  // namespace

bool ImageIO::ReadXmp(QString const& path, QByteArray const& file, PhotoXmp& record,
                      int& orientation) {
    orientation = 1;
    // The toolkit reads the file itself and would wait on a pipe for ever.
    if (!XmpToolkitReady() || !NotARegularFile(path).isEmpty()) return false;
    bool const jpeg = file.startsWith("\xff\xd8");
    if (jpeg && !FindJpegXmp(file).chunks.empty()) {
        return ReadWithExtendedXmp(file, record, orientation);
    }
    if (!jpeg && TiffXmpLength(file) > kToolkitXmpAtMost) {
        std::optional<TiffMetadata> const tiff = ReadTiffMetadata(file);
        return tiff && ReadWithLargeXmp(*tiff, record, orientation);
    }
    std::string packet;
    // The toolkit's own scan of a JPEG reads each fill byte and marker with
    // calls of its own: it reads a copy of the markers it takes the packet
    // and the camera's tags from, as the project's walk finds them.
    bool const read = jpeg ? ReadXmpInMemory(JpegHeaderForToolkit(file, true), packet, orientation)
                           : ReadThroughToolkit(path, packet, orientation);
    if (!read) return false;
    record = PhotoXmp{std::move(packet), {}, {}};
    return true;
}

bool ImageIO::ReadMetadata(QString const& path, std::string& record, int& orientation) {
    orientation = 1;
    QByteArray file;
    try {
        file = ReadRegularFile(path);
    } catch (ImageIOException const&) {
        return false;
    }
    PhotoXmp xmp;
    try {
        if (!ReadXmp(path, file, xmp, orientation)) return false;
        TakeApart(xmp);
    } catch (ImageIOException const&) {
        return false;
    }
    record = XmpPacketWith(xmp.packet, xmp.extended);
    return true;
}

void TakeApart(PhotoXmp& record) {
    if (!record.unread) return;
    // Kept until it has succeeded: a copy written after a refusal is refused too.
    auto const unread = record.unread;
    unread(record);
    record.unread = nullptr;
}

std::string ImageIO::StampedMetadata(ZkImageBuffer const& pixels) const {
    if (!XmpToolkitReady()) return std::string();
    XmpHandle xmp = ParseXmp(metadataRecord.packet);
    if (!xmp) xmp.reset(xmp_new_empty());
    if (!xmp) return std::string();
    QString const creatorTool = CreatorTool();
    if (!creatorTool.isEmpty()) {
        xmp_set_property(xmp.get(), NS_XAP, "CreatorTool", creatorTool.toUtf8().constData(), 0);
    }
    xmp_set_property_int32(xmp.get(), NS_TIFF, "Orientation", orientation, 0);
    for (char const* tag : kStorageTags) xmp_delete_property(xmp.get(), NS_TIFF, tag);
    // Names the source's extension markers; a copy names its own when it needs them.
    xmp_delete_property(xmp.get(), kXmpNote, "HasExtendedXMP");
    SetWhenPresent(xmp.get(), NS_EXIF, "PixelXDimension", pixels.bounds.Width());
    SetWhenPresent(xmp.get(), NS_EXIF, "PixelYDimension", pixels.bounds.Height());
    std::string packet = SerialiseXmp(xmp.get(), XMP_SERIAL_USECOMPACTFORMAT, 2048);
    if (packet.size() > kMaxCompactPacket) {
        packet = SerialiseXmp(xmp.get(), XMP_SERIAL_USECOMPACTFORMAT, 0);
    }
    return packet;
}

void ImageIO::SwapXmpResolution(std::string& record) {
    XmpHandle const xmp = ParseXmp(record);
    if (!xmp) return;
    XmpStringHandle const x(xmp_string_new());
    XmpStringHandle const y(xmp_string_new());
    if (!xmp_get_property(xmp.get(), NS_TIFF, "XResolution", x.get(), nullptr) ||
        !xmp_get_property(xmp.get(), NS_TIFF, "YResolution", y.get(), nullptr)) {
        return;
    }
    xmp_set_property(xmp.get(), NS_TIFF, "XResolution", xmp_string_cstr(y.get()), 0);
    xmp_set_property(xmp.get(), NS_TIFF, "YResolution", xmp_string_cstr(x.get()), 0);
    record = SerialiseXmp(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
}
