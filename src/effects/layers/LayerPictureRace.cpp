#include "effects/layers/LayerPictureRace.h"

#include <zlib.h>

#include <algorithm>
#include <chrono>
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

// Pieces a file is read again in.
constexpr qint64 kPieceBytes = qint64{1} << 20;

std::atomic<FileClock> fileClock{nullptr};

}  // namespace

void ReadFileClockWith(FileClock clock) {
    fileClock = clock;
}

qint64 FileClockNow() {
    if (FileClock const clock = fileClock.load()) return clock();
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * kSecond + now.tv_nsec;
}

qint64 StampUncertainty(LayerPictureCache::Stamp const& stamp) {
    qint64 const nanoseconds = ((stamp.statusChanged % kSecond) + kSecond) % kSecond;
    qint64 grain = 1;
    if (nanoseconds == 0) {
        qint64 const seconds = (stamp.statusChanged - nanoseconds) / kSecond;
        grain = seconds % 2 == 0 ? 2 * kSecond : kSecond;
    } else {
        while (nanoseconds % (grain * 10) == 0) grain *= 10;
    }
    return grain + ClockTick();
}

LayerFileReads::LayerFileReads(LayerPictureCache::Stamp const& stamp) : stamp(stamp) {}

qint64 LayerFileReads::SettlesAt(LayerPictureCache::Stamp const& stamp) {
    return stamp.statusChanged + StampUncertainty(stamp);
}

void LayerFileReads::Heard(qint64 offset, char const* data, qint64 count) {
    auto const* const bytes = reinterpret_cast<Bytef const*>(data);
    if (!runs.empty() && runs.back().offset + runs.back().bytes == offset) {
        Run& run = runs.back();
        run.sum = crc32_z(run.sum, bytes, std::size_t(count));
        run.bytes += count;
        return;
    }
    if (runs.size() >= kRunsAtMost) {
        tooMany = true;
        return;
    }
    runs.push_back({offset, count, crc32_z(0, bytes, std::size_t(count))});
}

bool LayerFileReads::SameIn(QString const& path) const {
    ++readAgain;
    if (tooMany) return false;
    platform::RegularFile const file(path);
    if (!file.IsOpen()) return false;
    qint64 longest = 0;
    for (Run const& run : runs) longest = std::max(longest, run.bytes);
    std::vector<char> piece(std::size_t(std::min(kPieceBytes, longest)));
    for (Run const& run : runs) {
        unsigned long sum = 0;
        for (qint64 at = run.offset, end = run.offset + run.bytes; at < end;) {
            qint64 const got =
                file.ReadAt(at, piece.data(), std::min(qint64(piece.size()), end - at));
            if (got <= 0) return false;
            sum = crc32_z(sum, reinterpret_cast<Bytef const*>(piece.data()), std::size_t(got));
            at += got;
        }
        if (sum != run.sum) return false;
    }
    return true;
}

LayerPictureRead::LayerPictureRead(QString path, LayerPictureCache::Known const& known)
    : path(std::move(path)), stamp(known.stamp) {
    if (known.unsettled) reads = std::make_shared<LayerFileReads>(*known.unsettled);
    if (FileClockNow() >= LayerFileReads::SettlesAt(stamp)) return;
    if (!reads) reads = std::make_shared<LayerFileReads>(stamp);
    ++LayerFileReads::summed;
    hearing.emplace(stamp.device, stamp.inode,
                    [reads = reads.get()](qint64 offset, char const* data, qint64 count) {
                        reads->Heard(offset, data, count);
                    });
}

LayerPictureRead::~LayerPictureRead() = default;

std::shared_ptr<LayerFileReads const> LayerPictureRead::EndUnsettled() {
    hearing.reset();
    return reads;
}

LayerFileNow LayerPictureRead::Settle(std::function<void()> const& waiting) {
    hearing.reset();
    if (!reads) {
        return LayerPictureCache::StampOf(path) == stamp ? LayerFileNow::kAsRead
                                                         : LayerFileNow::kChanged;
    }
    bool const settles = reads->Stamp().statusChanged <= FileClockNow();
    for (qint64 now = FileClockNow(); settles && now < reads->SettlesAt(); now = FileClockNow()) {
        if (waiting) waiting();
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(
            kWaitingSlice, std::chrono::nanoseconds(reads->SettlesAt() - now)));
    }
    if (!reads->SameIn(path) || LayerPictureCache::StampOf(path) != stamp) {
        return LayerFileNow::kChanged;
    }
    return settles ? LayerFileNow::kAsRead : LayerFileNow::kAsReadUnsettled;
}
