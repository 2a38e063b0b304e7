#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace velmo::test {

// A folder on a small memory file system of its own for the life of the
// object: read-only, or of a few kilobytes, where a test meets a disc that
// takes no file or no more bytes. Only root may mount, and not in every
// container: Mounted() says whether it is there (root also writes into any
// folder whose mode forbids it, so read-only by mode tells nothing then).
class MountedFolder {
public:
    MountedFolder(QString const& path, bool readOnly, int kilobytes = 64)
        : path(QFile::encodeName(path)) {
        if (geteuid() != 0 || !QDir().mkpath(path)) return;
        QByteArray const size = "size=" + QByteArray::number(kilobytes) + "k";
        mounted = ::mount("tmpfs", this->path.constData(), "tmpfs",
                          MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), size.constData()) == 0;
    }
    ~MountedFolder() {
        if (mounted) ::umount2(path.constData(), MNT_DETACH);
    }
    MountedFolder(MountedFolder const&) = delete;
    MountedFolder& operator=(MountedFolder const&) = delete;

    bool Mounted() const { return mounted; }

private:
    QByteArray const path;
    bool mounted = false;
};

}  // namespace velmo::test
