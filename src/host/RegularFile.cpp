/*
 * Turns a path into bytes in memory, or into a refusal worded for the user. Both readers open the
 * file, pass CheckOpen before they rely on its size, and then read through that one open file. The
 * whole read goes through two budget checks before any buffer is filled; the partial read has
 * none, since its buffer is bounded by the count asked for.
 */
#include "host/RegularFile.h"

#include <algorithm>

#include "host/DecodeRules.h"
#include "host/ImageIOException.h"
#include "host/JpegXmp.h"
#include "host/TiffCodec.h"
#include "platform/RegularFile.h"

namespace {

// An empty text means there is no objection to the kind of file; CheckOpen then falls back on its
// general advice about name and permissions.
QString Describe(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::kRegular:
        case platform::FileKind::kUnreachable:
            return QString();
        case platform::FileKind::kFolder:
            return QStringLiteral("It is a folder, not a photo file.");
        case platform::FileKind::kNamedPipe:
            return QStringLiteral("It is a named pipe, not a photo file.");
        case platform::FileKind::kDevice:
            return QStringLiteral("It is a device, not a photo file.");
        case platform::FileKind::kOther:
            break;
    }
    return QStringLiteral("It is not a regular file, so it cannot be a photo.");
}

void CheckOpen(platform::RegularFile const& file) {
    if (file.IsOpen()) return;
    QString const refusal = Describe(file.Kind());
    throw ImageIOException(
        refusal.isEmpty() ? QStringLiteral("Please check the filename and permissions.") : refusal);
}

}  // namespace

QString NotARegularFile(QString const& path) {
    return Describe(platform::KindOfFile(path));
}

QByteArray ReadRegularFile(QString const& path) {
    platform::RegularFile const file(path);
    CheckOpen(file);
    CheckFileBudget(file.Size());
    // Both probes run whatever the file's format is, and the larger finding is held to the budget.
    CheckXmpBudget(std::max(JpegXmpBytes(file), TiffXmpLength(file)));
    QByteArray bytes;
    if (!file.ReadAll(bytes)) throw ImageIOException(ImageIOException::kReadError, QString());
    return bytes;
}

QByteArray ReadRegularFileStart(QString const& path, qint64 count, qint64& size) {
    platform::RegularFile const file(path);
    CheckOpen(file);
    size = file.Size();
    // The smaller number wins: 4096 asked of a 300-byte file allocates 300. The bytes start
    // uninitialized, so the truncate below must cut off whatever a short read did not fill.
    QByteArray bytes(static_cast<qsizetype>(std::min(count, size)), Qt::Uninitialized);
    qint64 const got = file.ReadAt(0, bytes.data(), bytes.size());
    if (got < 0) throw ImageIOException(ImageIOException::kReadError, QString());
    bytes.truncate(static_cast<qsizetype>(got));
    return bytes;
}
