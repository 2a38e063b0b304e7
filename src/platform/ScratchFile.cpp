/*
 * Makes a folder and a nameless file in it, then reads and writes that file by position, so
 * threads share no file offset that one could move under another. A failure anywhere stores its
 * system error in one atomic shared by all threads, which ErrorText, Throw and DiscFull read. Ask
 * them straight after the failed call, since a later failure replaces the error and a success does
 * not clear it.
 */
#include "platform/ScratchFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// A file without a name in folder: made so where the file system can, else
// named and its name removed at once.
int OpenNameless(QString const& folder) {
    QByteArray const path = QFile::encodeName(folder);
#ifdef O_TMPFILE
    int const nameless = ::open(path.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only the errors that a kernel or file system without O_TMPFILE gives lead on to the named
    // file; others, such as a lack of permission, are final.
    if (nameless >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return nameless;
    }
#endif
    QByteArray name = path + "/layer-pictures-XXXXXX";
    // The X's are replaced within name itself, which then holds the path to unlink.
    int const named = ::mkostemp(name.data(), O_CLOEXEC);
    // The open descriptor keeps the file's bytes alive without a name until it is closed.
    if (named >= 0) ::unlink(name.constData());
    return named;
}

// Makes the folder and those on the way to it that are missing: 0, else the
// system's error and the path it concerns (a file in the way of a folder
// is told where it lies).
int MakeFolders(QString const& folder, QByteArray& at) {
    QByteArray const path = QFile::encodeName(folder);
    qsizetype end = 0;
    while (end < path.size()) {
        // Searching from end + 1 steps over the slash last found, the leading one included: "/a/b"
        // gives "/a", then "/a/b".
        end = path.indexOf('/', end + 1);
        if (end < 0) end = path.size();
        at = path.left(end);
        struct stat status {};
        if (::stat(at.constData(), &status) != 0) {
            if (errno != ENOENT) return errno;
            if (::mkdir(at.constData(), 0777) == 0) continue;
            // Made meanwhile by another render?
            if (errno != EEXIST || ::stat(at.constData(), &status) != 0) return errno;
        }
        if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    }
    return 0;
}

#ifdef IOV_MAX
// The system refuses a call with more parts than this, so longer lists go in several calls.
constexpr std::size_t kPartsAtOnce = IOV_MAX;
#else
constexpr std::size_t kPartsAtOnce = 16;
#endif

// call(parts, count, offset), a preadv or pwritev, until every part is done:
// false, the error in `error`, when it fails (`none` where it does nothing).
template <class Call>
bool EveryPart(std::span<iovec> parts, qint64 offset, Call const& call, std::atomic<int>& error,
               int none) {
    std::size_t i = 0;
    while (i < parts.size()) {
        // A call with only empty parts would return 0 and be taken for a failure.
        if (parts[i].iov_len == 0) {
            ++i;
            continue;
        }
        int const count = static_cast<int>(std::min(parts.size() - i, kPartsAtOnce));
        ssize_t const done = call(parts.data() + i, count, offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // A return of 0 sets no errno, so the caller's `none` stands in: ENOSPC for writing,
            // EIO for reading.
            error = done < 0 ? errno : none;
            return false;
        }
        offset += done;
        // A call may stop within a part. With parts of 100 and 50 bytes and 120 done, the first is
        // passed and the second moves on by 20, with 30 left; the break keeps i on it for the next
        // call.
        for (std::size_t left = static_cast<std::size_t>(done); left > 0; ++i) {
            if (left < parts[i].iov_len) {
                parts[i].iov_base = static_cast<char*>(parts[i].iov_base) + left;
                parts[i].iov_len -= left;
                break;
            }
            left -= parts[i].iov_len;
        }
    }
    return true;
}

}  // namespace

ScratchFileFailure::ScratchFileFailure(QString folder, QString reason)
    : std::runtime_error("a scratch file could not be made or written"),
      folder(std::move(folder)),
      reason(std::move(reason)) {}

ScratchFile::ScratchFile(QString folder) : folder(std::move(folder)) {
    // A relative folder would depend on the current directory, so it is refused as ENOENT.
    if (this->folder.isEmpty() || !QDir::isAbsolutePath(this->folder)) {
        error = ENOENT;
        return;
    }
    QByteArray at;
    // The cleaned path has no doubled slashes or inner "..", and ErrorText compares failedAt with
    // the same form.
    if (int const failed = MakeFolders(QDir::cleanPath(this->folder), at)) {
        error = failed;
        failedAt = QFile::decodeName(at);
        return;
    }
    descriptor = OpenNameless(this->folder);
    if (descriptor < 0) error = errno;
}

ScratchFile::~ScratchFile() {
    if (descriptor >= 0) ::close(descriptor);
}

QString ScratchFile::ErrorText() const {
    QString const words = QString::fromLocal8Bit(std::strerror(error));
    // The path is added only when it differs from the folder: for /a/b where /a is a file, the
    // text ends in ": /a".
    if (failedAt.isEmpty() || failedAt == QDir::cleanPath(folder)) return words;
    return words + QStringLiteral(": ") + failedAt;
}

void ScratchFile::Throw() const {
    throw ScratchFileFailure(folder, ErrorText());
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

bool ScratchFile::WriteAt(qint64 offset, std::span<iovec> parts) {
    return EveryPart(
        parts, offset,
        [this](iovec const* from, int count, qint64 at) {
            return ::pwritev(descriptor, from, count, at);
        },
        error, ENOSPC);
}

bool ScratchFile::ReadAt(qint64 offset, std::span<iovec> parts) const {
    return EveryPart(
        parts, offset,
        [this](iovec const* into, int count, qint64 at) {
            return ::preadv(descriptor, into, count, at);
        },
        error, EIO);
}

bool ScratchFile::Reserve(qint64 size) {
    // Allocating from 0 lengthens a shorter file and leaves a longer one at its length.
    return Allocate(0, size);
}

bool ScratchFile::Allocate(qint64 offset, qint64 count) {
    // posix_fallocate refuses a length of 0, so having nothing to take is settled here as success.
    if (count <= 0) return true;
    // Its own error, never errno.
    if (int const failed = ::posix_fallocate(descriptor, offset, count)) {
        error = failed;
        return false;
    }
    return true;
}

// The size must not exceed the present one: ftruncate would then lengthen the file without taking
// room for it.
bool ScratchFile::Shrink(qint64 size) {
    while (::ftruncate(descriptor, size) != 0) {
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
    return true;
}

bool ScratchFile::ReadAt(qint64 offset, char* data, qint64 count) const {
    while (count > 0) {
        ssize_t const done = ::pread(descriptor, data, std::size_t(count), offset);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // Reading at or past the file's end returns 0, which counts as a failure here, as the
            // caller asked for bytes within the file.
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
