#pragma once

#include <sys/uio.h>

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <span>
#include <stdexcept>

namespace platform {

// What did not fit in memory could not be kept in a scratch file: the
// folder it was to lie in, and why, in the system's words. The user frees
// room on the disc or mends the folder; no memory is short.
class ScratchFileFailure : public std::runtime_error {
public:
    ScratchFileFailure(QString folder, QString reason);

    QString const folder;
    QString const reason;
};

// A file of the program's own in a folder (made when missing) for what does
// not fit in memory, written and read at any offset from any thread. It has
// no name on disc: it is gone as soon as it is closed, however the program
// ends.
class ScratchFile {
public:
    // Not open when the folder cannot be made or written in (ErrorText says
    // why).
    explicit ScratchFile(QString folder);
    ~ScratchFile();
    ScratchFile(ScratchFile const&) = delete;
    ScratchFile& operator=(ScratchFile const&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    // The system's words for the last failure, with the path they concern
    // where that is not the folder (a file in the way of it).
    QString ErrorText() const;
    // Throws ScratchFileFailure for the last failure.
    [[noreturn]] void Throw() const;

    // Writes count bytes at offset; false when the disc is full or fails.
    bool WriteAt(qint64 offset, char const* data, qint64 count);
    // Reads count bytes at offset, within the file's size (bytes never
    // written read as 0); false when reading fails.
    bool ReadAt(qint64 offset, char* data, qint64 count) const;
    // The same for the buffers of `parts`, which lie one after another in
    // the file from offset on, in as few calls as the system takes; `parts`
    // is used up on the way.
    bool WriteAt(qint64 offset, std::span<iovec> parts);
    bool ReadAt(qint64 offset, std::span<iovec> parts) const;
    // Makes the file at least `size` bytes long, without writing them, their
    // room on the disc taken (Allocate).
    bool Reserve(qint64 size);
    // Takes the disc's room for count bytes at offset now, so that other
    // programs see it taken and writing there cannot run out of room; false
    // where the disc has not that room (DiscFull) or the file cannot be
    // extended.
    bool Allocate(qint64 offset, qint64 count);
    // Cuts the file to `size` bytes, giving back the disc's room beyond.
    bool Shrink(qint64 size);
    // Whether the last failure was the disc out of room.
    bool DiscFull() const { return error == ENOSPC; }
    // Where `count` bytes laid out after those laid out before (from 0)
    // start: what several users keep in one file lies one after another.
    qint64 LayOut(qint64 count) { return laidOut.fetch_add(count); }

private:
    QString const folder;
    // Where making the folder failed, if not at the folder itself.
    QString failedAt;
    int descriptor = -1;
    mutable std::atomic<int> error{0};
    std::atomic<qint64> laidOut{0};
};

}  // namespace platform
