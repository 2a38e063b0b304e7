#include "platform/ScratchFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A file without a name in folder: made so where the file system can, else
// named and its name removed at once.
int OpenNameless(QString const& folder) {
    QByteArray const path = QFile::encodeName(folder);
#ifdef O_TMPFILE
    int const nameless = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (nameless >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return nameless;
    }
#endif
    QByteArray name = path + "/layer-pictures-XXXXXX";
    int const named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.constData());
    return named;
}

}  // namespace

ScratchFile::ScratchFile(QString const& folder) {
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        error = ENOENT;
        return;
    }
    if (!QDir().mkpath(folder)) {
        error = QFileInfo(folder).exists() ? ENOTDIR : EACCES;
        return;
    }
    descriptor = OpenNameless(folder);
    if (descriptor < 0) error = errno;
}

ScratchFile::~ScratchFile() {
    if (descriptor >= 0) ::close(descriptor);
}

QString ScratchFile::ErrorText() const {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool ScratchFile::WriteAt(qint64 offset, char const* data, qint64 count) {
    while (count > 0) {
        ssize_t const done = ::pwrite(descriptor, data, std::size_t(count), offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            error = done < 0 ? errno : ENOSPC;
            return false;
        }
        data += done;
        offset += done;
        count -= done;
    }
    return true;
}

bool ScratchFile::Reserve(qint64 size) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
        return false;
    }
    if (status.st_size >= size) return true;
    if (::ftruncate(descriptor, size) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool ScratchFile::ReadAt(qint64 offset, char* data, qint64 count) const {
    while (count > 0) {
        ssize_t const done = ::pread(descriptor, data, std::size_t(count), offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            error = done < 0 ? errno : EIO;
            return false;
        }
        data += done;
        offset += done;
        count -= done;
    }
    return true;
}

}  // namespace platform
