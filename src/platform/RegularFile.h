#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

namespace platform {

// What a path names, links followed.
enum class FileKind { kRegular, kFolder, kNamedPipe, kDevice, kOther, kUnreachable };

// What path names; kUnreachable when it cannot be looked at (missing, or a
// folder on the way may not be searched).
FileKind KindOfFile(QString const& path);

// A file the user names or drops, opened for reading only when it is a
// regular file. Opening never waits: anything else is refused before it is
// opened, since opening a named pipe waits for a writer and opening some
// devices already acts on them, and is refused again once open, so that a
// pipe put in its place meanwhile cannot hold the reader either.
class RegularFile {
public:
    explicit RegularFile(QString const& path);
    ~RegularFile();
    // The `length` bytes of an open file from `offset` on, as a file of
    // their own (a picture within another's file): its reads stay within
    // them and are told to ReadsHeard where they lie in the whole file.
    // Open where `whole` is, however long the piece; no bytes past
    // whole's end.
    RegularFile(RegularFile const& whole, qint64 offset, qint64 length);
    RegularFile(RegularFile const&) = delete;
    RegularFile& operator=(RegularFile const&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    // kRegular when open; otherwise what the path named, kUnreachable when a
    // regular file could not be opened.
    FileKind Kind() const { return kind; }
    // The size the file had when it was opened.
    qint64 Size() const { return size; }

    // Reads the file whole into bytes, but no more than Size(); false (bytes
    // left as they were) when it is not open or reading fails.
    bool ReadAll(QByteArray& bytes) const;
    // Reads up to count bytes at offset into data, as far as Size() reaches:
    // the count read, 0 at the end, -1 when it is not open or reading fails.
    qint64 ReadAt(qint64 offset, char* data, qint64 count) const;
    // How many reads have been asked of the file, so that a walk over it
    // can be held to few.
    qint64 Reads() const { return reads.load(std::memory_order_relaxed); }

private:
    int descriptor = -1;
    FileKind kind = FileKind::kUnreachable;
    qint64 size = 0;
    // Where its bytes start in the file opened.
    qint64 start = 0;
    mutable std::atomic<qint64> reads{0};
    quint64 device = 0;
    quint64 inode = 0;

    friend class ReadsHeard;
};

// While one lives, every piece the thread that made it reads of one file
// (by its device and inode) through a RegularFile is told to it as it is
// read: how a caller follows what a reader made elsewhere (a decoder) reads
// of a file, without its help. One at a time on a thread; one made while
// another lives stands in for it until it ends.
class ReadsHeard {
public:
    using Hear = std::function<void(qint64 offset, char const* data, qint64 count)>;
    ReadsHeard(quint64 device, quint64 inode, Hear hear);
    ~ReadsHeard();
    ReadsHeard(ReadsHeard const&) = delete;
    ReadsHeard& operator=(ReadsHeard const&) = delete;

private:
    friend class RegularFile;
    // Tells the one hearing the calling thread's reads of file, if it hears it.
    static void Tell(RegularFile const& file, qint64 offset, char const* data, qint64 count);

    quint64 const device;
    quint64 const inode;
    Hear const hear;
    ReadsHeard* const before;
};

}  // namespace platform
