#include "host/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "host/DecodeRules.h"
#include "host/ImageIOException.h"

namespace {

QString Describe(mode_t mode) {
    if (S_ISREG(mode)) return QString();
    if (S_ISDIR(mode)) return QStringLiteral("It is a folder, not a photo file.");
    if (S_ISFIFO(mode)) return QStringLiteral("It is a named pipe, not a photo file.");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("It is a device, not a photo file.");
    return QStringLiteral("It is not a regular file, so it cannot be a photo.");
}

ImageIOException Unopenable() {
    return ImageIOException(QStringLiteral("Please check the filename and permissions."));
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

QString NotARegularFile(QString const& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return QString();
    return Describe(status.st_mode);
}

QByteArray ReadRegularFile(QString const& path) {
    // Refused before opening: opening some devices already acts on them.
    QString const refusal = NotARegularFile(path);
    if (!refusal.isEmpty()) throw ImageIOException(refusal);
    // Not blocking, and checked again once open, so that a pipe put in its
    // place meanwhile cannot hold the reader.
    Descriptor const file{
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) throw Unopenable();
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) throw Unopenable();
    if (!S_ISREG(status.st_mode)) throw ImageIOException(Describe(status.st_mode));
    CheckFileBudget(status.st_size);
    QByteArray bytes(static_cast<qsizetype>(status.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        ssize_t const read = ::read(file.fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throw ImageIOException(ImageIOException::kReadError, QString());
        if (read == 0) break;
        done += read;
    }
    bytes.truncate(done);
    return bytes;
}
