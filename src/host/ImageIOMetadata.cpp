// The XMP side of ImageIO, on the exempi toolkit.
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <QCoreApplication>
#include <QFile>

#include "host/ImageIO.h"

namespace {

// JPEG carries at most this much XMP in its one standard marker.
constexpr std::size_t kMaxCompactPacket = 65000;

// Once per process: layer pictures are read on pool threads, and the toolkit
// is never shut down while one of them may still use it.
bool ToolkitReady() {
    static bool const ready = xmp_init();
    return ready;
}

struct XmpFileCloser {
    void operator()(XmpFilePtr file) const {
        xmp_files_close(file, XMP_CLOSE_NOOPTION);
        xmp_files_free(file);
    }
};
using XmpFileHandle = std::unique_ptr<std::remove_pointer_t<XmpFilePtr>, XmpFileCloser>;

struct XmpFreer {
    void operator()(XmpPtr xmp) const { xmp_free(xmp); }
};
using XmpHandle = std::unique_ptr<std::remove_pointer_t<XmpPtr>, XmpFreer>;

struct XmpStringFreer {
    void operator()(XmpStringPtr s) const { xmp_string_free(s); }
};
using XmpStringHandle = std::unique_ptr<std::remove_pointer_t<XmpStringPtr>, XmpStringFreer>;

std::string Serialise(XmpPtr xmp, std::uint32_t options, std::uint32_t padding) {
    XmpStringHandle const text(xmp_string_new());
    if (!text || !xmp_serialize(xmp, text.get(), options, padding)) return std::string();
    return std::string(xmp_string_cstr(text.get()), xmp_string_len(text.get()));
}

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

QString CreatorTool() {
    return QCoreApplication::organizationName() + QLatin1Char(' ') +
           QCoreApplication::applicationName();
}

}  // namespace

bool ImageIO::ReadMetadata(QString const& path, std::string& record, int& orientation) {
    orientation = 1;
    if (!ToolkitReady()) return false;
    XmpFileHandle const file = OpenForReading(path);
    if (!file) return false;
    record.clear();
    XmpHandle const xmp(xmp_files_get_new_xmp(file.get()));
    if (!xmp) return true;
    record = Serialise(xmp.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
    // The camera's tag wins over the packet, as the toolkit reconciles them.
    if (!OrientationOf(xmp.get(), orientation)) {
        OrientationOf(StoredPacket(file.get()).get(), orientation);
    }
    return true;
}

std::string ImageIO::StampedMetadata() const {
    if (!ToolkitReady()) return std::string();
    XmpHandle xmp(metadataRecord.empty() ? xmp_new_empty()
                                         : xmp_new(metadataRecord.data(), metadataRecord.size()));
    if (!xmp) xmp.reset(xmp_new_empty());
    if (!xmp) return std::string();
    xmp_set_property(xmp.get(), NS_XAP, "CreatorTool", CreatorTool().toUtf8().constData(), 0);
    xmp_set_property_int32(xmp.get(), NS_TIFF, "Orientation", orientation, 0);
    std::string packet = Serialise(xmp.get(), XMP_SERIAL_USECOMPACTFORMAT, 2048);
    if (packet.size() > kMaxCompactPacket) {
        packet = Serialise(xmp.get(), XMP_SERIAL_USECOMPACTFORMAT, 0);
    }
    return packet;
}
