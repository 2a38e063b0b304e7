#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "platform/RegularFile.h"

// A file system stamps a write with the time of its clock, which moves in
// ticks, cut to the granularity of its stamps (whole seconds on many): a
// write within that time of the last change keeps the file's stamp whole,
// its size too where it keeps the size. A read begun within that time after
// the file's status last changed is racy, as git calls such a file: its
// stamp cannot tell a write after it from none. A racy read sums the bytes
// it reads as it reads them, and before what it found is drawn, kept or
// remembered, the file is read again once its stamp can tell, and compared.
// A read begun later costs nothing more: any write after it moves the stamp.

// The file system's clock, in nanoseconds since the epoch.
qint64 FileClockNow();
// How FileClockNow reads it: the system's clock, unless a test stands in one
// it moves itself; null for the system's.
using FileClock = qint64 (*)();
void ReadFileClockWith(FileClock clock);

// The nanoseconds after a file's status last changed (as stamped) within
// which a write may keep its stamp: the clock's tick beside the stamps'
// granularity, as the stamp shows it. A status change in whole seconds is
// 2 s (FAT's, which is not told apart from whole seconds) where its second
// is even, 1 s where it is odd; else the coarsest power of ten its
// nanoseconds are a multiple of, which for most stamps is far below the tick.
qint64 StampUncertainty(LayerPictureCache::Stamp const& stamp);

// What a racy read of a file read of it, in bounded memory however it reads:
// the file is taken in blocks, and each block a read touches is read as it
// is then, summed once, and the bytes read are compared with it there; and
// when the file's stamp tells a write from none.
class LayerFileReads {
public:
    explicit LayerFileReads(LayerPictureCache::Stamp const& stamp);

    LayerPictureCache::Stamp const& Stamp() const { return stamp; }
    // The time from which a write moves the stamp.
    qint64 SettlesAt() const { return SettlesAt(stamp); }
    static qint64 SettlesAt(LayerPictureCache::Stamp const& stamp);

    // Hears bytes a reader read at offset; `file`, the file at the stamp,
    // opened apart for the comparison.
    void Heard(platform::RegularFile const& file, qint64 offset, char const* data, qint64 count);
    // Whether the file at path holds, now, the bytes read where they were
    // read; false where it cannot be read, or where a block differed from
    // a read of it (the file was written meanwhile). A write within a block
    // read tells too, whether or not its bytes were read.
    bool SameIn(QString const& path) const;

    // Racy reads since the start, and files read again to compare, for
    // tests and benchmarks.
    static int Summed() { return summed.load(); }
    static int ReadAgain() { return readAgain.load(); }

private:
    friend class LayerPictureRead;

    struct Block {
        bool summed = false;
        unsigned long sum = 0;
        qint64 bytes = 0;
    };
    // Reads the block at index of the file into `held`, as it is now, and
    // sums it where it was not summed before; false where it differs from
    // its sum or cannot be read.
    bool Hold(platform::RegularFile const& file, qint64 index);

    LayerPictureCache::Stamp stamp;
    qint64 blockBytes;
    std::vector<Block> blocks;
    std::vector<char> held;
    qint64 heldIndex = -1;
    bool differs = false;

    static inline std::atomic<int> summed{0};
    static inline std::atomic<int> readAgain{0};
};

// How a read of a layer picture file stood once settled: the file holds
// what was read and its stamp tells any write since (what was read may be
// kept); holds it, but its stamp lies ahead of the clock (a clock set back,
// a server's running ahead) and cannot tell yet (drawn, neither kept nor
// remembered); or was written since it was read.
enum class LayerFileNow { kAsRead, kAsReadUnsettled, kChanged };

// A read of a layer picture file as it was at a stamp, on the thread that
// makes it, from now until it is settled or ended: its header, or its
// pixels after a header read racy (the header's bytes compared too).
class LayerPictureRead {
public:
    LayerPictureRead(QString path, LayerPictureCache::Known const& known);
    ~LayerPictureRead();
    LayerPictureRead(LayerPictureRead const&) = delete;
    LayerPictureRead& operator=(LayerPictureRead const&) = delete;

    // Ends it unsettled, for a read after it to settle (a header's): what
    // it read, where it is racy; null where the stamp tells any write since.
    std::shared_ptr<LayerFileReads const> EndUnsettled();

    // Ends it: how the file stands. A racy one waits, where its stamp lies
    // no later than the clock, until the stamp tells a write (calling
    // `waiting` every few milliseconds, whose throw, a cancel, leaves), then
    // reads again what it read and compares; any read then looks at the stamp.
    LayerFileNow Settle(std::function<void()> const& waiting = {});

private:
    QString const path;
    LayerPictureCache::Stamp const stamp;
    std::shared_ptr<LayerFileReads> reads;
    // The file the reads heard are compared with, open while they are heard.
    std::optional<platform::RegularFile> file;
    std::optional<platform::ReadsHeard> hearing;
};

// Settles a read of the file at path made as its header `known` tells
// (LayerPictureRead::Settle), and tells the shared cache what it found: the
// header settled where the file holds what was read and its stamp tells, or
// the file written since.
LayerFileNow SettleInCache(LayerPictureRead& read, QString const& path,
                           LayerPictureCache::Known const& known,
                           std::function<void()> const& waiting = {});
