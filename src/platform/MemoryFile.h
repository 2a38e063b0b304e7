#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Bytes held in memory as a file with a path, for code that reads only from
// paths; no folder holds it, and it is gone once the object is.
class MemoryFile {
public:
    explicit MemoryFile(QByteArray const& bytes);
    ~MemoryFile();
    MemoryFile(MemoryFile const&) = delete;
    MemoryFile& operator=(MemoryFile const&) = delete;

    // Empty when the file could not be made.
    QString const& Path() const { return path; }

private:
    int descriptor = -1;
    QString path;
};

}  // namespace platform
