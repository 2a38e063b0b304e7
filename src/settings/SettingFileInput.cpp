#include "settings/SettingFileInput.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <optional>

#include "platform/RegularFile.h"

namespace {

bool StartsWith(QByteArray const& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size())) return false;
    qsizetype i = 0;
    for (unsigned char const byte : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != byte) return false;
    }
    return true;
}

// The UTF-16 byte order of a document, told by its byte-order mark or by how
// its first character "<" is laid out; none for any other encoding. Qt's own
// detection misses big-endian text without a mark.
std::optional<QStringDecoder::Encoding> Utf16Order(QByteArray const& bytes) {
    if (StartsWith(bytes, {0xFE, 0xFF}) || StartsWith(bytes, {0x00, '<', 0x00})) {
        return QStringDecoder::Utf16BE;
    }
    if (StartsWith(bytes, {0xFF, 0xFE}) || StartsWith(bytes, {'<', 0x00})) {
        return QStringDecoder::Utf16LE;
    }
    return std::nullopt;
}

}  // namespace

bool ReadSettingFileBytes(QString const& path, QByteArray& bytes) {
    // A dropped file or one in a settings folder may be a named pipe, which
    // would hold the program for ever, or a device that never ends.
    platform::RegularFile const file(path);
    return file.IsOpen() && file.Size() <= kMaxSettingFileBytes && file.ReadAll(bytes);
}

bool PrepareSettingReader(QByteArray const& bytes, QXmlStreamReader& reader) {
    std::optional<QStringDecoder::Encoding> const order = Utf16Order(bytes);
    if (!order) {
        reader.addData(bytes);
        return true;
    }
    // The decoder lets an odd last byte and unpaired surrogates pass.
    if (bytes.size() % 2 != 0) return false;
    QStringDecoder decoder(*order);  // drops a leading byte-order mark
    QString const text = decoder.decode(bytes);
    if (decoder.hasError() || !text.isValidUtf16()) return false;
    reader.addData(text);
    return true;
}
