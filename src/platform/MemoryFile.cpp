/*
 * Copies the bytes into a memfd and names it through this process's own descriptor link, so the
 * path leads to them only while the object lives.
 */
#include "platform/MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

MemoryFile::MemoryFile(QByteArray const& bytes) {
    descriptor = ::memfd_create("velmo", MFD_CLOEXEC);
    if (descriptor < 0) return;
    char const* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t const written = ::write(descriptor, data, std::size_t(left));
        if (written < 0 && errno == EINTR) continue;
        // The path stays empty after a partial write, and the destructor still closes the
        // descriptor.
        if (written <= 0) return;
        data += written;
        left -= written;
    }
    path = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
}

MemoryFile::~MemoryFile() {
    if (descriptor >= 0) ::close(descriptor);
}

}  // namespace platform
