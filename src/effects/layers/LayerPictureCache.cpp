/*
 * Answers what a picture file's header says and hands out its decoded picture, both matched by
 * path and stamp. Get takes the header, works out the destination, looks for a held picture and
 * decodes on a miss; what the file did meanwhile then decides whether the result is kept, returned
 * unkept or dropped. One lock guards the headers and the entries. It is released while files are
 * decoded and listeners told, so a thread coming back looks its header up again instead of keeping
 * a reference. Keep takes its own mutex, then the ledger's turn, then that lock.
 */
#include "effects/layers/LayerPictureCache.h"

#include <sys/stat.h>

#include <QFile>
#include <QThreadPool>
#include <algorithm>

#include "effects/layers/LayerPictureChanges.h"
#include "effects/layers/LayerPictureDecoding.h"
#include "effects/layers/LayerPictureRace.h"
#include "imaging/Executor.h"

namespace {

// A run meets few pictures; a flood of names is not remembered for ever.
constexpr std::size_t kHeadersAtMost = 1024;

// Atomic, as threads may read stamps while another sets the reader.
std::atomic<LayerPictureCache::StampReader> stampReader{nullptr};

}  // namespace

LayerPictureCache& LayerPictureCache::Shared() {
    static LayerPictureCache cache;
    return cache;
}

LayerPictureCache::Stamp LayerPictureCache::StampOf(QString const& path) {
    if (StampReader const reader = stampReader.load()) return reader(path);
    struct stat status {};
    // stat follows symbolic links, so the stamp is the target's; a directory gets the default
    // stamp, size -1, like a missing file.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return {};
    }
    auto const nanoseconds = [](timespec const& time) {
        // Widened to 64 bits before the multiplication: 2 s and 5 ns give 2'000'000'005.
        return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_nsec);
    };
    return {qint64(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim),
            quint64(status.st_dev), quint64(status.st_ino)};
}

void LayerPictureCache::ReadStampsWith(StampReader reader) {
    stampReader = reader;
}

std::optional<LayerPictureCache::Known> LayerPictureCache::KnownHeader(QString const& path) {
    Stamp const stamp = StampOf(path);
    // With no regular file there is nothing to read, so this counts as known instead of asking the
    // caller for a read.
    if (stamp.size < 0) return Known{stamp, {}};
    std::lock_guard const held(lock);
    for (HeaderOfFile const& known : headers) {
        if (known.path == path && known.known.stamp == stamp && !known.readAnew) {
            return known.known;
        }
    }
    return std::nullopt;
}

// Works in two steps for a racy header: it is found under the lock, its file is compared with the
// lock released, and it is then looked up again to be marked settled. Each nullopt makes Header
// read the file.
std::optional<LayerPictureCache::Known> LayerPictureCache::Kept(QString const& path,
                                                                Stamp const& stamp) {
    std::shared_ptr<LayerFileReads const> unsettled;
    {
        std::lock_guard const held(lock);
        auto const known =
            std::find_if(headers.begin(), headers.end(), [&](HeaderOfFile const& file) {
                return file.path == path && file.known.stamp == stamp;
            });
        if (known == headers.end() || known->readAnew) return std::nullopt;
        if (!known->known.unsettled) return known->known;
        // Until its stamp can tell, a racy header is read anew each time.
        if (FileClockNow() < known->known.unsettled->SettlesAt()) return std::nullopt;
        unsettled = known->known.unsettled;
    }
    // Its stamp tells any write now: it holds what was read still, or is read
    // anew.
    if (!unsettled->SameIn(path) || StampOf(path) != stamp) {
        LayerPictureChanges::Shared().Tell(path);
        return std::nullopt;
    }
    std::lock_guard const held(lock);
    for (HeaderOfFile& known : headers) {
        // Matched by the very reads that were compared: a header another thread has put in its
        // place meanwhile is not settled by them.
        if (known.path == path && known.known.unsettled == unsettled) {
            known.known.unsettled.reset();
            return known.known;
        }
    }
    return std::nullopt;
}

void LayerPictureCache::Settled(QString const& path, Known const& known) {
    if (!known.unsettled) return;
    std::lock_guard const held(lock);
    for (HeaderOfFile& file : headers) {
        // Copies of a Known share one pointer to its reads, so this finds the header the caller
        // was given and leaves one from a later read unsettled.
        if (file.path == path && file.known.unsettled == known.unsettled) {
            file.known.unsettled.reset();
        }
    }
}

void LayerPictureCache::Changed(QString const& path, Stamp const& stamp) {
    {
        std::lock_guard const held(lock);
        for (HeaderOfFile& known : headers) {
            // Marked instead of erased: Header still needs what the file was to tell that it is no
            // longer a picture.
            if (known.path == path && known.known.stamp == stamp) known.readAnew = true;
        }
        std::erase_if(entries, [&](Entry const& entry) {
            return entry.path == path && entry.stamp == stamp;
        });
    }
    LayerPictureChanges::Shared().Tell(path);
}

LayerPictureCache::Known LayerPictureCache::NoFile(QString const& path, Stamp const& stamp) {
    Known known{stamp, {}};
    {
        std::lock_guard const held(lock);
        auto const earlier =
            std::find_if(headers.begin(), headers.end(),
                         [&](HeaderOfFile const& file) { return file.path == path; });
        if (earlier == headers.end()) return known;
        Known const& was = earlier->known;
        // Carried on from one missing or unreadable state to the next, until a picture is read
        // there again.
        known.noLonger = was.header.IsPicture() || was.damaged || was.noLonger;
        // The loss is told once: the first call after a deletion stores the new stamp and tells,
        // the next finds the same stamp and returns here.
        if (!known.noLonger || was.stamp == stamp) return known;
        earlier->known = known;
    }
    LayerPictureChanges::Shared().Tell(path);
    return known;
}

LayerPictureCache::Known LayerPictureCache::Header(QString const& path) {
    Stamp const stamp = StampOf(path);
    if (stamp.size < 0) return NoFile(path, stamp);
    if (std::optional<Known> const known = Kept(path, stamp)) return *known;
    // Made before the header is read and ended after it, so that it spans the whole read.
    LayerPictureRead read(path, Known{stamp, {}});
    LayerPictureHeader const header = LayerPictureHeaderOf(path);
    std::shared_ptr<LayerFileReads const> const unsettled = read.EndUnsettled();
    bool const noPicture = header.verdict == LayerPictureHeader::Verdict::kNoPicture;
    // A file written while its header was read is read anew next time.
    if (StampOf(path) != stamp) {
        LayerPictureChanges::Shared().Tell(path);
        // Returned without being remembered. Only a header that shows no picture is put down to
        // the write; one that shows a picture is passed on as it is.
        return {stamp, header, false, noPicture};
    }
    Known known{stamp, header};
    known.unsettled = unsettled;
    bool written = false;
    {
        std::lock_guard const held(lock);
        auto const earlier =
            std::find_if(headers.begin(), headers.end(),
                         [&](HeaderOfFile const& file) { return file.path == path; });
        // Another thread read it meanwhile, or found it damaged. A racy
        // header read before is replaced by this one.
        if (earlier != headers.end() && earlier->known.stamp == stamp &&
            !earlier->known.unsettled && !earlier->readAnew) {
            return earlier->known;
        }
        if (earlier != headers.end()) {
            // A racy header read anew at the same stamp replaces the earlier one without telling
            // anyone.
            written = earlier->known.stamp != stamp;
            Known const& was = earlier->known;
            known.noLonger = noPicture && (was.header.IsPicture() || was.damaged || was.noLonger);
            headers.erase(earlier);
        }
        // All headers go at once, and what they knew of earlier pictures with them. The kept
        // pictures stay and are found again once their header is read at the same stamp.
        if (headers.size() >= kHeadersAtMost) headers.clear();
        headers.push_back({path, known});
    }
    // Whatever drew the file as it was draws it again as it is now.
    if (written) LayerPictureChanges::Shared().Tell(path);
    return known;
}

void LayerPictureCache::Damaged(QString const& path, Stamp const& stamp) {
    std::lock_guard const held(lock);
    std::erase_if(headers, [&](HeaderOfFile const& known) { return known.path == path; });
    // No reads are left to settle, so Kept returns this at once while the stamp stays the same,
    // and Get gives null without decoding again.
    headers.push_back({path, {stamp, {}, true}});
    std::erase_if(entries, [&](Entry const& entry) { return entry.path == path; });
}

IntRect LayerPictureCache::HeldFor(LayerPictureShape const& shape, IntRect const& area,
                                   bool mayTurn) {
    if (area.IsEmpty()) return {};
    IntRect const destination = LayerPictureDestination(area, shape.width, shape.height, mayTurn);
    if (LayerPictureHeldBounds(shape.width, shape.height, destination) == destination) {
        return destination;
    }
    // Shorter than its destination some way, and no larger whole than it: held
    // whole, it costs no more than it is drawn at, and is drawn by one scale,
    // as a picture of few rows or columns always was.
    bool const noLarger =
        qint64{shape.width} * shape.height <= qint64{destination.Width()} * destination.Height();
    return noLarger ? IntRect() : destination;
}

std::shared_ptr<LayerPicture const> LayerPictureCache::Held(QString const& path, Stamp const& stamp,
                                                            IntRect const& destination) {
    std::lock_guard const held(lock);
    for (Entry& entry : entries) {
        if (entry.path == path && entry.stamp == stamp && entry.destination == destination) {
            // The highest count is the latest use, which Keep drops last. The caller shares
            // ownership, so its picture outlives being dropped here.
            entry.used = ++clock;
            return entry.picture;
        }
    }
    return nullptr;
}

std::shared_ptr<LayerPicture const> LayerPictureCache::Get(QString const& path, IntRect const& area,
                                                           bool mayTurn,
                                                           RowsDecoded const& rowsDecoded) {
    Known const known = Header(path);
    if (!known.header.IsPicture()) return nullptr;
    IntRect const destination = HeldFor(known.header.shape, area, mayTurn);
    // Nothing is locked from here to Keep, so two threads may decode the same picture; the later
    // Keep replaces the earlier entry.
    if (auto held = Held(path, known.stamp, destination)) return held;
    LayerPictureRead read(path, known);
    std::shared_ptr<LayerPicture const> picture =
        DecodeDrawnPicture(path, known.header.shape, destination, {}, rowsDecoded);
    // A file written while it was read may have given rows of both: it is
    // read anew next time. One that stood still and failed is damaged.
    switch (read.Settle([&] {
        if (rowsDecoded) rowsDecoded(0.0);
    })) {
        case LayerFileNow::kChanged:
            Changed(path, known.stamp);
            return nullptr;
        case LayerFileNow::kAsReadUnsettled:
            // Given to the caller but not kept, so the next Get decodes again. It may be null, and
            // a failure here does not mark the file damaged.
            return picture;
        case LayerFileNow::kAsRead:
            break;
    }
    // The decode has confirmed the file, so a racy header is settled with it, before a failure can
    // replace that header with a damaged one.
    Settled(path, known);
    if (!picture) {
        Damaged(path, known.stamp);
        return nullptr;
    }
    Keep(path, known.stamp, destination, picture);
    return picture;
}

double LayerPictureCache::PixelsToDecode(QString const& path, Known const& known,
                                         IntRect const& area, bool mayTurn) {
    if (!known.header.IsPicture()) return 0.0;
    LayerPictureShape const& shape = known.header.shape;
    IntRect const destination = HeldFor(shape, area, mayTurn);
    // Looks without counting as a use, so planning work does not change which picture is dropped
    // first.
    std::lock_guard const held(lock);
    for (Entry const& entry : entries) {
        if (entry.path == path && entry.stamp == known.stamp && entry.destination == destination) {
            return 0.0;
        }
    }
    return double(shape.width) * double(shape.height);
}

void LayerPictureCache::Keep(QString const& path, Stamp const& stamp, IntRect const& destination,
                             std::shared_ptr<LayerPicture const> picture,
                             void const* decodedWithin) {
    std::lock_guard const oneAtATime(keeping);
    MemoryLedger::Turn turn(ledger, this, std::try_to_lock);
    // The picture is simply not kept; the caller still has it.
    if (!turn.Taken()) return;
    std::size_t most = bytesAtMost.load();
    // Kept between renders, beside whatever render starts the pool's
    // threads next.
    if (std::optional<std::size_t> const measured =
            turn.MeasureRoom(Executor::Pool().maxThreadCount())) {
        // The picture is held already, as the measure saw it.
        std::size_t const room = *measured + picture->Bytes();
        // With 50 MB measured, a picture of 10 and others' reservations of 45, 15 MB are left for
        // the cache. The inner min stops the unsigned difference from wrapping: reservations of 80
        // leave 0.
        most = std::min(most, room - std::min(room, turn.Others(decodedWithin)));
    }
    std::lock_guard const held(lock);
    // The stamp is not compared, so a picture of the file as it was before goes too.
    std::erase_if(entries, [&](Entry const& entry) {
        return entry.path == path && entry.destination == destination;
    });
    std::size_t bytes = picture->Bytes();
    for (Entry const& kept : entries) bytes += kept.reserved.Bytes();
    // With a bound of 128 MB, a new picture of 40 and kept ones of 60 and 50 make 150; if the 60
    // was used least lately it goes, leaving 90. A picture over the bound by itself empties the
    // list and is not kept.
    while (bytes > most && !entries.empty()) {
        auto const oldest =
            std::min_element(entries.begin(), entries.end(),
                             [](Entry const& a, Entry const& b) { return a.used < b.used; });
        bytes -= oldest->reserved.Bytes();
        entries.erase(oldest);
    }
    if (bytes > most) return;
    // Reserved after the dropped entries have given their bytes back, and before the picture is
    // moved from.
    MemoryLedger::Reservation reserved = turn.ReserveHeld(picture->Bytes());
    entries.push_back({path, stamp, destination, std::move(picture), ++clock, std::move(reserved)});
}

std::size_t LayerPictureCache::Bytes() const {
    std::lock_guard const held(lock);
    std::size_t bytes = 0;
    for (Entry const& entry : entries) bytes += entry.picture->Bytes();
    return bytes;
}

// Pictures already handed out live on with their holders, while the cache's reservations end with
// its entries. The use clock and the count of decodes run on.
void LayerPictureCache::Clear() {
    std::lock_guard const held(lock);
    entries.clear();
    headers.clear();
}
