// The XMP side of ImageIO, on the exempi toolkit.
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <QFile>

#include "framework/ProductIdentity.h"
#include "host/ImageIO.h"
#include "host/RegularFile.h"
#include "host/XmpHandles.h"

namespace {

// JPEG carries at most this much XMP in its one standard marker.
constexpr std::size_t kMaxCompactPacket = 65000;

// How the source stored its pixels: the copy stores them its own way, and
// its own tags say so.
char const* const kStorageTags[] = {
    "ImageWidth",       "ImageLength",      "BitsPerSample",
    "Compression",      "SamplesPerPixel",  "PlanarConfiguration",
    "YCbCrSubSampling", "YCbCrPositioning", "PhotometricInterpretation"};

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

}  // namespace

bool ImageIO::ReadMetadata(QString const& path, std::string& record, int& orientation) {
    orientation = 1;
    // The toolkit reads the file itself and would wait on a pipe for ever.
    if (!XmpToolkitReady() || !NotARegularFile(path).isEmpty()) return false;
    XmpFileHandle const file = OpenForReading(path);
    if (!file) return false;
    record.clear();
    XmpHandle const xmp(xmp_files_get_new_xmp(file.get()));
    if (!xmp) return true;
    record = SerialiseXmp(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
    // The camera's tag wins over the packet, as the toolkit reconciles them.
    if (!OrientationOf(xmp.get(), orientation)) {
        OrientationOf(StoredPacket(file.get()).get(), orientation);
    }
    return true;
}

std::string ImageIO::StampedMetadata(ZkImageBuffer const& pixels) const {
    if (!XmpToolkitReady()) return std::string();
    XmpHandle xmp = ParseXmp(metadataRecord);
    if (!xmp) xmp.reset(xmp_new_empty());
    if (!xmp) return std::string();
    QString const creatorTool = CreatorTool();
    if (!creatorTool.isEmpty()) {
        xmp_set_property(xmp.get(), NS_XAP, "CreatorTool", creatorTool.toUtf8().constData(), 0);
    }
    xmp_set_property_int32(xmp.get(), NS_TIFF, "Orientation", orientation, 0);
    for (char const* tag : kStorageTags) xmp_delete_property(xmp.get(), NS_TIFF, tag);
    // Names the source's extension markers; a copy names its own when it needs them.
    xmp_delete_property(xmp.get(), "http://ns.adobe.com/xmp/note/", "HasExtendedXMP");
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
