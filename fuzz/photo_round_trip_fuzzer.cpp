// Any bytes given as a photo file either read, with their metadata, and write
// as JPEG and as TIFF copies that read again, or fail with an ImageIOException;
// a copy refused (for its metadata) leaves no file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/ImageIO.h"

namespace {

QDir const& Folder() {
    static QTemporaryDir const folder;
    static QDir const dir(folder.path());
    return dir;
}

void Write(QString const& path, QByteArray const& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    QByteArray const bytes =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), static_cast<qsizetype>(size));
    // The metadata toolkit picks its reader by the name.
    QString const source = Folder().filePath(
        bytes.startsWith("\xff\xd8") ? QStringLiteral("source.jpg") : QStringLiteral("source.tif"));
    Write(source, bytes);
    ImageIO io;
    try {
        io.ReadImage(source);
    } catch (ImageIOException const&) {
        return 0;
    }
    for (QString const name : {QStringLiteral("copy.jpg"), QStringLiteral("copy.tif")}) {
        QString const copy = Folder().filePath(name);
        QFile::remove(copy);
        try {
            io.WriteImage(source, copy, io.InputBuffer(), 0.9f);
        } catch (ImageIOException const&) {
            if (QFile::exists(copy)) std::abort();
            continue;
        }
        ImageIO again;
        again.ReadImage(copy);
        if (again.InputBuffer()->bounds != io.InputBuffer()->bounds) std::abort();
    }
    return 0;
}
