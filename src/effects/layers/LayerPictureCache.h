#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "effects/layers/LayerPicture.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "imaging/budget/MemoryLedger.h"

class LayerFileReads;

// The one place layer pictures are kept from one render to the next, and
// what their files' headers said. A picture is decoded at the size it is
// drawn (LayerPictureDecoding) and held in memory where a render holds it;
// every layer that draws the same file at the same size shares one copy.
// What it keeps stays reserved in the process's ledger while it is kept
// (MemoryLedger::Turn::ReserveHeld), its pictures together within
// kBytesAtMost and the room the ledger has for them; the least lately used
// goes first. A file is known by its stamp: a file written since is read
// anew. What a read racy with its file's stamp found (LayerPictureRace) is
// kept or remembered only once the file has been read again and holds it
// still.
class LayerPictureCache {
public:
    // Every factory texture at its own size several times over, and a few
    // pictures at a preview's size, so that a look moved in the preview or
    // rendered photo after photo decodes its pictures once; a double exposure
    // of large photos at full size does not stay.
    static constexpr std::size_t kBytesAtMost = std::size_t{128} << 20;

    // Told, as each row of a picture is decoded, the pixels of the picture
    // (by its header) that the row stands for.
    using RowsDecoded = std::function<void(double pixels)>;

    static LayerPictureCache& Shared();

    // A file as it is now: which file (its device and inode, so that one
    // put in its place by a rename is another however its size and times
    // were kept), its size, and when it was last written and its status
    // last changed (nanoseconds), which no copy that keeps the times sets
    // back; size -1 for no regular file. Read without the local time, which
    // render threads would otherwise all ask for at once.
    struct Stamp {
        qint64 size = -1;
        qint64 modified = 0;
        qint64 statusChanged = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(Stamp const&) const = default;
    };
    static Stamp StampOf(QString const& path);
    // How StampOf reads a stamp: from the file system, unless a test stands
    // in one whose clock holds a stamp still while the content changes;
    // null for the file system's.
    using StampReader = Stamp (*)(QString const& path);
    static void ReadStampsWith(StampReader reader);

    // What the header of the file at path said as the file is now, read
    // once while it is unchanged, and the stamp it was read at; no picture
    // for a file found damaged as it is now, which `damaged` tells apart
    // from one that is no picture by its header. `changed`: no picture, as
    // the file was being written while its header was read. `noLonger`: no
    // picture, or no file, where it was one when last read or checked, for
    // as long as it stays so (a file being replaced, deleted or cut short
    // first). `unsettled`: what the header's read read of the file, where
    // it was racy with the file's stamp and has not been settled yet (a
    // decode after it settles it); null where the stamp tells any write
    // since.
    struct Known {
        Stamp stamp;
        LayerPictureHeader header;
        bool damaged = false;
        bool changed = false;
        bool noLonger = false;
        std::shared_ptr<LayerFileReads const> unsettled = {};
    };
    Known Header(QString const& path);
    // The same where it was read while the file is as it is now, settled or
    // not; reads nothing of the file.
    std::optional<Known> KnownHeader(QString const& path);
    // The header known, read racy, holds for the file as it is now: a read
    // after it settled it.
    void Settled(QString const& path, Known const& known);
    // The file at path was written since it was read at stamp, the stamp
    // kept: nothing is known of it at stamp any more, and whoever drew it
    // hears of it.
    void Changed(QString const& path, Stamp const& stamp);

    // The picture at path as a layer stretched over area draws it, turning
    // where it may; over an empty area, at its own size: the one held, or
    // decoded and held. Null when it is no picture that can be read (a
    // damaged one is then known so). rowsDecoded also hears, with no pixels,
    // the wait for a racy read to settle, so that what it throws (a cancel)
    // leaves then too.
    std::shared_ptr<LayerPicture const> Get(QString const& path, IntRect const& area, bool mayTurn,
                                            RowsDecoded const& rowsDecoded = {});
    // The picture held for destination from the file at path as it was at
    // stamp; null when none is.
    std::shared_ptr<LayerPicture const> Held(QString const& path, Stamp const& stamp,
                                             IntRect const& destination);
    // Holds a picture decoded from the file at path as it was at stamp, for
    // destination, and reserves it in the ledger, dropping the least lately
    // used beyond the bound or the room the ledger has now beside the others'
    // reservations; keeps nothing new where another takes its turn in the
    // ledger now, rather than wait for it. A picture decoded within a
    // render's reservation (`decodedWithin`, its owner in the ledger) is
    // counted there already: that reservation is not deducted again.
    void Keep(QString const& path, Stamp const& stamp, IntRect const& destination,
              std::shared_ptr<LayerPicture const> picture, void const* decodedWithin = nullptr);
    // The pixels Get would decode for the picture at path, by its header
    // known: none when it is held already or is no picture. Reads nothing of
    // the file.
    double PixelsToDecode(QString const& path, Known const& known, IntRect const& area,
                          bool mayTurn);

    // The destination a picture of this shape drawn stretched over area is
    // held for, at the smaller of its own and the destination's length in
    // each direction (LayerPictureHeldBounds); empty for its own size, which
    // is held where it is shorter than its destination some way and has no
    // more pixels than it, and scaled as it is drawn.
    static IntRect HeldFor(LayerPictureShape const& shape, IntRect const& area, bool mayTurn);
    // Holds the file at path for a damaged picture while it is as it was
    // at stamp: it failed to decode then.
    void Damaged(QString const& path, Stamp const& stamp);

    // What the kept pictures may take together: kBytesAtMost, unless a test
    // or a benchmark sets another bound.
    void SetBytesAtMost(std::size_t bytes) { bytesAtMost = bytes; }

    // The pictures decoded since the start, for tests and benchmarks.
    int Decodes() const { return decodes.load(); }
    void CountDecode() { ++decodes; }
    // The bytes the kept pictures take.
    std::size_t Bytes() const;
    // Drops every kept picture and header.
    void Clear();

private:
    // Known of path where no regular file is there now (stamp): noLonger
    // where a picture was read there before.
    Known NoFile(QString const& path, Stamp const& stamp);
    // The header kept for the file as it is now, settled where its stamp
    // tells any write since it was read and it holds what was read still;
    // none where it is to be read anew.
    std::optional<Known> Kept(QString const& path, Stamp const& stamp);

    struct Entry {
        QString path;
        Stamp stamp;
        IntRect destination;
        std::shared_ptr<LayerPicture const> picture;
        unsigned long long used = 0;
        // Its bytes, given back as it goes.
        MemoryLedger::Reservation reserved;
    };
    // `readAnew`: the file was found written since, its stamp kept; what
    // it was tells only what a read anew finds it no longer is.
    struct HeaderOfFile {
        QString path;
        Known known;
        bool readAnew = false;
    };

    // Made before the cache, so that it outlives the cache's reservations.
    MemoryLedger& ledger = MemoryLedger::OfTheProcess();
    // Keeps take the ledger's turn one at a time: none finds it taken by
    // another of the cache's.
    std::mutex keeping;
    mutable std::mutex lock;
    std::vector<Entry> entries;
    std::vector<HeaderOfFile> headers;
    unsigned long long clock = 0;
    std::atomic<int> decodes{0};
    std::atomic<std::size_t> bytesAtMost{kBytesAtMost};
};
