/*
 * Decides whether a file still holds what was read from it when its stamp alone cannot tell. A
 * LayerPictureRead begun before the stamp settles hears the thread's reads and passes them to a
 * LayerFileReads, which checks them against its own reading of the same blocks and keeps a
 * checksum of each. Settle or EndUnsettled ends the hearing; Settle then waits for the stamp where
 * it can, sums the blocks again from the path and compares the stamp last. SettleInCache passes
 * the outcome on to the shared cache.
 */
#include "effects/layers/LayerPictureRace.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

namespace {

constexpr qint64 kSecond = 1'000'000'000;

// The tick the kernel's file times move by: the coarse clock they are read
// from. A system that cannot tell is taken as the slowest, 100 ticks a
// second.
qint64 ClockTick() {
    static qint64 const tick = [] {
        timespec resolution{};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &resolution) != 0) return kSecond / 100;
        return std::max<qint64>(1, qint64(resolution.tv_sec) * kSecond + resolution.tv_nsec);
    }();
    return tick;
}

// A wait for a stamp to settle hears `waiting` this often.
constexpr auto kWaitingSlice = std::chrono::milliseconds(10);

// The blocks a racy read sums its file in: 64 KiB, larger for a file of
// more than 65,536 of them, so that what it keeps is bounded.
constexpr qint64 kBlockBytes = qint64{1} << 16;
constexpr qint64 kBlocksAtMost = 65536;

// Reads count bytes at offset, fewer only at the file's end: the count read,
// -1 where reading fails.
qint64 ReadWhole(platform::RegularFile const& file, qint64 offset, char* data, qint64 count) {
    // ReadAt may give fewer bytes than asked, so it is called until the count is full or it gives
    // 0, taken as the file's end.
    qint64 done = 0;
    while (done < count) {
        qint64 const got = file.ReadAt(offset + done, data + done, count - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::atomic<FileClock> fileClock{nullptr};

}  // namespace

void ReadFileClockWith(FileClock clock) {
    fileClock = clock;
}

qint64 FileClockNow() {
    // Loaded once, so that the pointer tested is the one called even if another thread changes the
    // clock between.
    if (FileClock const clock = fileClock.load()) return clock();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * kSecond + now.tv_nsec;
}

qint64 StampUncertainty(LayerPictureCache::Stamp const& stamp) {
    // The second remainder keeps a stamp before the epoch in range: -1 gives 999,999,999, not -1.
    qint64 const nanoseconds = ((stamp.statusChanged % kSecond) + kSecond) % kSecond;
    // Nanoseconds of 300 divide by 10 and by 100 but not by 1,000, so the grain ends at 100. Zero
    // would divide by every power and never end the loop, hence its own branch.
    qint64 grain = 1;
    if (nanoseconds == 0) {
        qint64 const seconds = (stamp.statusChanged - nanoseconds) / kSecond;
        grain = seconds % 2 == 0 ? 2 * kSecond : kSecond;
    } else {
        while (nanoseconds % (grain * 10) == 0) grain *= 10;
    }
    return grain + ClockTick();
}

// Rounded up, so that the block count stays within the bound: a file of 5 GiB gets blocks of
// 81,920 bytes. A negative size counts as 0.
LayerFileReads::LayerFileReads(LayerPictureCache::Stamp const& stamp)
    : stamp(stamp),
      blockBytes(std::max(kBlockBytes,
                          (std::max<qint64>(stamp.size, 0) + kBlocksAtMost - 1) / kBlocksAtMost)) {}

qint64 LayerFileReads::SettlesAt(LayerPictureCache::Stamp const& stamp) {
    return stamp.statusChanged + StampUncertainty(stamp);
}

bool LayerFileReads::Hold(platform::RegularFile const& file, qint64 index) {
    if (index == heldIndex) return true;
    // Forgotten before the buffer is overwritten, so that a failure below cannot leave an index
    // whose bytes are no longer held.
    heldIndex = -1;
    held.resize(std::size_t(blockBytes));
    qint64 bytes = 0;
    {
        // Its own reads of the file are not reads it hears.
        platform::ReadsHeard const unheard(stamp.device, stamp.inode,
                                           [](qint64, char const*, qint64) {});
        bytes = ReadWhole(file, index * blockBytes, held.data(), blockBytes);
    }
    if (bytes < 0) return false;
    held.resize(std::size_t(bytes));
    unsigned long const sum = crc32_z(0, reinterpret_cast<Bytef const*>(held.data()), held.size());
    // Blocks skipped over by a read further on stay unsummed, and SameIn passes them by.
    if (std::size_t(index) >= blocks.size()) blocks.resize(std::size_t(index) + 1);
    Block& block = blocks[std::size_t(index)];
    if (block.summed && (block.sum != sum || block.bytes != bytes)) return false;
    block = {true, sum, bytes};
    heldIndex = index;
    return true;
}

void LayerFileReads::Heard(platform::RegularFile const& file, qint64 offset, char const* data,
                           qint64 count) {
    // A read past the size stamped is of a file written since.
    differs = differs || !file.IsOpen() || offset + count > stamp.size;
    // A read is split where it crosses blocks: with 65,536-byte blocks, 1,000 bytes at 65,000 are
    // compared as 536 in block 0 and 464 in block 1. Once differs is set it stays so, and later
    // reads are not compared.
    for (qint64 at = offset, end = offset + count; !differs && at < end;) {
        qint64 const index = at / blockBytes;
        qint64 const within = at - index * blockBytes;
        qint64 const bytes = std::min(end - at, blockBytes - within);
        // The held size is tested before the bytes, since the file's last block may be short and
        // memcmp would run past it.
        differs = !Hold(file, index) || within + bytes > qint64(held.size()) ||
                  std::memcmp(held.data() + within, data + (at - offset), std::size_t(bytes)) != 0;
        at += bytes;
    }
}

bool LayerFileReads::SameIn(QString const& path) const {
    ++readAgain;
    if (differs) return false;
    platform::RegularFile const file(path);
    if (!file.IsOpen()) return false;
    std::vector<char> piece(static_cast<std::size_t>(blockBytes));
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        Block const& block = blocks[index];
        if (!block.summed) continue;
        qint64 const bytes = ReadWhole(file, qint64(index) * blockBytes, piece.data(), blockBytes);
        // A failed read gives -1, which no summed block has as its count, so the checksum is never
        // asked for with that length.
        if (bytes != block.bytes || crc32_z(0, reinterpret_cast<Bytef const*>(piece.data()),
                                            std::size_t(bytes)) != block.sum) {
            return false;
        }
    }
    return true;
}

LayerPictureRead::LayerPictureRead(QString path, LayerPictureCache::Known const& known)
    : path(std::move(path)), stamp(known.stamp) {
    // A copy, so that what this read adds leaves the reads kept with the header as they were.
    if (known.unsettled) reads = std::make_shared<LayerFileReads>(*known.unsettled);
    // Reads copied from the header stay even when nothing more needs hearing, so Settle still
    // compares the header's bytes.
    if (FileClockNow() >= LayerFileReads::SettlesAt(stamp)) return;
    if (!reads) reads = std::make_shared<LayerFileReads>(stamp);
    ++LayerFileReads::summed;
    // The member, since the parameter of the same name has been moved from.
    file.emplace(this->path);
    hearing.emplace(
        stamp.device, stamp.inode,
        [reads = reads.get(), file = &*file](qint64 offset, char const* data, qint64 count) {
            reads->Heard(*file, offset, data, count);
        });
}

LayerPictureRead::~LayerPictureRead() = default;

std::shared_ptr<LayerFileReads const> LayerPictureRead::EndUnsettled() {
    // The hearing goes before the file and the reads, as its callback holds plain pointers to
    // both.
    hearing.reset();
    file.reset();
    return reads;
}

LayerFileNow LayerPictureRead::Settle(std::function<void()> const& waiting) {
    hearing.reset();
    file.reset();
    if (!reads) {
        return LayerPictureCache::StampOf(path) == stamp ? LayerFileNow::kAsRead
                                                         : LayerFileNow::kChanged;
    }
    // A stamp ahead of the clock is not waited for, as the wait could last as long as the clock is
    // behind.
    bool const settles = reads->Stamp().statusChanged <= FileClockNow();
    for (qint64 now = FileClockNow(); settles && now < reads->SettlesAt(); now = FileClockNow()) {
        if (waiting) waiting();
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(
            kWaitingSlice, std::chrono::nanoseconds(reads->SettlesAt() - now)));
    }
    // The stamp is looked at after the bytes: once settled, a write during the comparison moves it
    // and is caught here.
    if (!reads->SameIn(path) || LayerPictureCache::StampOf(path) != stamp) {
        return LayerFileNow::kChanged;
    }
    return settles ? LayerFileNow::kAsRead : LayerFileNow::kAsReadUnsettled;
}

LayerFileNow SettleInCache(LayerPictureRead& read, QString const& path,
                           LayerPictureCache::Known const& known,
                           std::function<void()> const& waiting) {
    // A throw from waiting leaves here with the cache told nothing; an unsettled outcome tells it
    // nothing either.
    LayerFileNow const now = read.Settle(waiting);
    LayerPictureCache& cache = LayerPictureCache::Shared();
    if (now == LayerFileNow::kChanged) cache.Changed(path, known.stamp);
    if (now == LayerFileNow::kAsRead) cache.Settled(path, known);
    return now;
}
