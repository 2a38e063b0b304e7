#include "host/PhotoIntake.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <algorithm>
#include <optional>

#include "framework/IHostAdapter.h"
#include "framework/ProductIdentity.h"
#include "host/JpegCodec.h"
#include "host/LoadFailureBox.h"
#include "host/PhotoColoursText.h"
#include "platform/PhotoArguments.h"
#include "platform/RegularFile.h"

namespace {

// Enough of a file for the content types to tell what it is.
constexpr qint64 kHeadBytes = 16384;
// A message lists no more files than fit on a screen.
constexpr int kMostLines = 20;

// The file's texts, translated in the context "PhotoIntake": Qt's lupdate finds
// them where they are given to this tr().
struct PhotoIntakeWords {
    Q_DECLARE_TR_FUNCTIONS(PhotoIntake)
};

bool HasJpegName(QString const& path) {
    QString const suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

QString NotAFile(platform::FileKind kind) {
    switch (kind) {
        case platform::FileKind::kNamedPipe:
            return PhotoIntakeWords::tr("a named pipe, not a photo file.");
        case platform::FileKind::kDevice:
            return PhotoIntakeWords::tr("a device, not a photo file.");
        default:
            return PhotoIntakeWords::tr("not a regular file, so not a photo.");
    }
}

// What the file's first bytes show it to be; the default type when they tell
// nothing.
QMimeType TypeByContent(platform::RegularFile const& file) {
    QByteArray head(kHeadBytes, Qt::Uninitialized);
    head.truncate(std::max<qint64>(file.ReadAt(0, head.data(), head.size()), 0));
    return QMimeDatabase().mimeTypeForData(head);
}

// Says what the file is: by its content where that is known, else by its name.
QString NotAJpeg(QString const& path, QMimeType const& byContent) {
    QMimeType const type = byContent.isValid() && !byContent.isDefault()
                               ? byContent
                               : QMimeDatabase().mimeTypeForFile(QFileInfo(path).fileName(),
                                                                 QMimeDatabase::MatchExtension);
    if (type.isDefault()) return PhotoIntakeWords::tr("not a JPEG photo.");
    return PhotoIntakeWords::tr("%1, not a JPEG photo.").arg(type.comment());
}

// Empty when the file is taken; otherwise what it is. A file that may be a
// damaged photo is taken: opening it tells what is wrong, as for any photo.
QString Refusal(QString const& path) {
    platform::RegularFile const file(path);
    bool const jpegName = HasJpegName(path);
    if (!file.IsOpen()) {
        if (file.Kind() != platform::FileKind::kUnreachable) return NotAFile(file.Kind());
        // Missing, or not to be read: a photo's name is taken as the user gave it.
        if (jpegName) return QString();
        if (!QFileInfo::exists(path))
            return PhotoIntakeWords::tr("there is no such file or folder.");
        return NotAJpeg(path, QMimeType());
    }
    QMimeType const type = TypeByContent(file);
    bool const jpegContent = type.inherits(QStringLiteral("image/jpeg"));
    if (!jpegName) {
        return jpegContent ? PhotoIntakeWords::tr(
                                 "a JPEG photo, but only files whose names end in .jpg or "
                                 ".jpeg are opened.")
                           : NotAJpeg(path, type);
    }
    if (jpegContent) {
        std::optional<PhotoColours> const colours = JpegFileColours(file);
        return colours ? PhotoColoursText(*colours) : QString();
    }
    // The decoders follow the content, so a TIFF photo opens whatever its name;
    // an empty file is a damaged photo.
    if (type.isDefault() || type.inherits(QStringLiteral("image/tiff")) ||
        type.inherits(QStringLiteral("application/x-zerosize"))) {
        return QString();
    }
    return NotAJpeg(path, type);
}

}  // namespace

void PhotoIntake::TakeNamed(QString const& path) {
    if (QFileInfo(path).isDir()) {
        TakeFolder(path);
    } else {
        TakeFile(path);
    }
}

void PhotoIntake::TakeFile(QString const& path) {
    QString const refusal = Refusal(path);
    if (refusal.isEmpty()) {
        photos << path;
    } else {
        refused << QStringLiteral("'%1': %2").arg(path, refusal);
    }
}

void PhotoIntake::TakeFolder(QString const& folder) {
    QStringList found;
    AddImagesInFolder(found, folder);
    for (QString const& path : std::as_const(found)) TakeFile(path);
}

void PhotoIntake::RefuseAddress(QString const& address) {
    refused << QStringLiteral("'%1': %2")
                   .arg(address, PhotoIntakeWords::tr("not a file on this computer."));
}

void PhotoIntake::HandTo(IHostAdapter* host, QObject const* window) const {
    if (host && !photos.isEmpty()) host->addFiles(photos);
    if (!refused.isEmpty()) LoadFailureBox::Show(RefusedFilesText(refused), window);
}

QString RefusedFilesText(QStringList const& refused) {
    if (refused.isEmpty()) return QString();
    QStringList lines = refused.mid(0, kMostLines);
    if (refused.size() > kMostLines) {
        lines << PhotoIntakeWords::tr("... and %1 more.").arg(refused.size() - kMostLines);
    }
    return PhotoIntakeWords::tr(
               "%1 opens only colour photos in JPEG files, whose names end in .jpg or .jpeg. "
               "These were not opened:\n\n%2")
        .arg(RegisteredProductName(), lines.join(QLatin1Char('\n')));
}
