/*
 * Opens a path once stat finds a regular file there, checks the open descriptor again with fstat,
 * and keeps its size and identity for positional reads. ReadAll goes through ReadAt, which stays
 * within that size and tells the thread's current ReadsHeard what arrived. The listeners form a
 * stack on each thread: a constructor saves the one before and the destructor puts it back, so
 * they must end in reverse order, on the thread that made them.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

thread_local ReadsHeard* hearing = nullptr;

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::kRegular;
    if (S_ISDIR(mode)) return FileKind::kFolder;
    if (S_ISFIFO(mode)) return FileKind::kNamedPipe;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::kDevice;
    return FileKind::kOther;
}

}  // namespace

FileKind KindOfFile(QString const& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return FileKind::kUnreachable;
    return KindOf(status.st_mode);
}

RegularFile::RegularFile(QString const& path) : kind(KindOfFile(path)) {
    if (kind != FileKind::kRegular) return;
    // Holds until fstat confirms the kind, so a failed open or fstat never leaves kRegular without
    // a descriptor.
    kind = FileKind::kUnreachable;
    int const opened =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) return;
    struct stat status {};
    if (::fstat(opened, &status) == 0) kind = KindOf(status.st_mode);
    if (kind != FileKind::kRegular) {
        ::close(opened);
        return;
    }
    descriptor = opened;
    size = status.st_size;
    device = quint64(status.st_dev);
    inode = quint64(status.st_ino);
}

RegularFile::RegularFile(RegularFile const& whole, qint64 offset, qint64 length)
    : kind(FileKind::kUnreachable), device(whole.device), inode(whole.inode) {
    if (whole.descriptor < 0 || offset < 0 || length < 0) return;
    // A descriptor of its own lets the piece and the whole close in either order.
    descriptor = ::fcntl(whole.descriptor, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) return;
    kind = FileKind::kRegular;
    start = whole.start + std::min(offset, whole.size);
    // Of a whole of 100 bytes, offset 80 and length 50 give 20 bytes from 80; offset 120 gives an
    // open file of 0 bytes.
    size = std::min(length, whole.size - std::min(offset, whole.size));
}

RegularFile::~RegularFile() {
    if (descriptor >= 0) ::close(descriptor);
}

bool RegularFile::ReadAll(QByteArray& bytes) const {
    if (descriptor < 0) return false;
    QByteArray read(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < read.size()) {
        qint64 const got = ReadAt(done, read.data() + done, read.size() - done);
        if (got < 0) return false;
        // The file has become shorter since it was opened: what was read is kept and counts as
        // success.
        if (got == 0) break;
        done += got;
    }
    read.truncate(done);
    bytes = std::move(read);
    return true;
}

qint64 RegularFile::ReadAt(qint64 offset, char* data, qint64 count) const {
    if (descriptor < 0 || offset < 0 || count < 0) return -1;
    // An offset past the size leaves a count of 0, so pread returns 0 as at the end.
    count = std::min(count, std::max<qint64>(size - offset, 0));
    reads.fetch_add(1, std::memory_order_relaxed);
    for (;;) {
        ssize_t const got =
            ::pread(descriptor, data, static_cast<std::size_t>(count), start + offset);
        if (got > 0) ReadsHeard::Tell(*this, start + offset, data, got);
        if (got >= 0 || errno != EINTR) return got;
    }
}

ReadsHeard::ReadsHeard(quint64 device, quint64 inode, Hear hear)
    : device(device), inode(inode), hear(std::move(hear)), before(hearing) {
    hearing = this;
}

ReadsHeard::~ReadsHeard() {
    hearing = before;
}

void ReadsHeard::Tell(RegularFile const& file, qint64 offset, char const* data, qint64 count) {
    // Only the innermost listener is asked; an outer one hears nothing meanwhile, even when the
    // inner one follows another file.
    if (hearing && hearing->device == file.device && hearing->inode == file.inode) {
        hearing->hear(offset, data, count);
    }
}

}  // namespace platform
