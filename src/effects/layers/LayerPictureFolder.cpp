#include "effects/layers/LayerPictureFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureRace.h"
#include "effects/layers/LayerPictureStore.h"
#include "framework/GeneralFilter.h"
#include "imaging/AbortTester.h"
#include "imaging/RenderException.h"
#include "imaging/budget/MemoryLedger.h"
#include "platform/DataFolders.h"

namespace {

// The one place that asks the live filter object for its folder.
QString FactorySettingsFolder() {
    return pGenFilter ? pGenFilter->GetFactorySettingsFolderPath() : QString();
}

// The user's data folder with the company and product folders; never made
// here, as render threads ask.
QString UserProductFolder() {
    QString const base = platform::UserApplicationDataPath();
    if (!pGenFilter || base.isEmpty()) return {};
    return QDir::cleanPath(base + QLatin1Char('/') + pGenFilter->GetProductSubpath());
}

// Where a path leads, links followed. Of a path that leads nowhere (nothing
// is there to read), the deepest part that exists is followed and the rest
// kept as named, so that a missing file lies where its folder does.
QString Resolved(QString const& path) {
    QString const clean = QDir::cleanPath(path);
    QString head = clean;
    QString tail;
    for (;;) {
        QString const canonical = QFileInfo(head).canonicalFilePath();
        if (!canonical.isEmpty()) {
            if (tail.isEmpty()) return canonical;
            return canonical.endsWith(QLatin1Char('/')) ? canonical + tail
                                                        : canonical + QLatin1Char('/') + tail;
        }
        qsizetype const slash = head.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return clean;
        tail = tail.isEmpty() ? head.mid(slash + 1) : head.mid(slash + 1) + QLatin1Char('/') + tail;
        head = slash == 0 ? QStringLiteral("/") : head.left(slash);
    }
}

bool Inside(QString const& folder, QString const& path) {
    return !folder.isEmpty() && path.startsWith(Resolved(folder) + QLatin1Char('/'));
}

// Pictures the user chose, by where they lead; render threads read them.
struct ChosenPictures {
    std::mutex lock;
    QSet<QString> paths;
};

ChosenPictures& Chosen() {
    static ChosenPictures chosen;
    return chosen;
}

bool IsChosen(QString const& path) {
    ChosenPictures& chosen = Chosen();
    std::lock_guard const held(chosen.lock);
    return chosen.paths.contains(path);
}

// Whether a link's links lead round in a loop, never to a file or to
// nothing.
bool LinkLeadsRound(QString const& path) {
    // The system gives up on a path after 40 links.
    constexpr int kLinksAtMost = 40;
    QString at = path;
    for (int i = 0; i < kLinksAtMost; ++i) {
        QFileInfo const link(at);
        if (!link.isSymLink()) return false;
        at = link.symLinkTarget();
        if (at == path) return true;
    }
    return true;
}

// Whether the path, or a folder on its way, is a link that leads round.
bool LeadsRound(QString const& path) {
    for (QString at = QDir::cleanPath(path); at.size() > 1; at = QFileInfo(at).path()) {
        if (LinkLeadsRound(at)) return true;
    }
    return false;
}

// A layer's picture: the path to read, or why there is none.
struct LayerPictureName {
    QString path;
    bool refused = false;
    // The name leads to its base folder itself ("." and the like), or round
    // in a loop of links: no picture, but nothing outside either.
    bool noPicture = false;
};

LayerPictureName Resolve(QString const& baseFolder, QString const& fileName) {
    if (fileName.isEmpty()) return {};
    if (!QDir::isRelativePath(fileName)) {
        // Links that lead round reach no file, outside or in.
        if (LeadsRound(fileName)) return {QString(), false, true};
        QString const path = Resolved(fileName);
        if (Inside(FactorySettingsFolder(), path) || Inside(UserProductFolder(), path) ||
            IsChosen(path)) {
            return {path};
        }
        return {QString(), true};
    }
    // Without the data folder there is nothing a relative name could be.
    if (baseFolder.isEmpty()) return {};
    QString const folder = QDir::cleanPath(baseFolder);
    QString const named = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    if (named == folder || LeadsRound(named)) return {QString(), false, true};
    QString const path = Resolved(named);
    if (!named.startsWith(folder + QLatin1Char('/')) || !Inside(folder, path))
        return {QString(), true};
    return {path};
}

// Whether the file decodes, by what it held when last decoded.
struct Decoded {
    LayerPictureCache::Stamp stamp;
    bool picture = false;
};

struct DecodedFiles {
    std::mutex lock;
    QHash<QString, Decoded> files;
};

DecodedFiles& Checked() {
    static DecodedFiles decoded;
    return decoded;
}

// What the full check found of the file as it is now, if it ran.
std::optional<bool> KnownToDecode(QFileInfo const& file) {
    DecodedFiles& decoded = Checked();
    LayerPictureCache::Stamp const now = LayerPictureCache::StampOf(file.filePath());
    std::lock_guard const held(decoded.lock);
    auto const known = decoded.files.constFind(file.filePath());
    if (known == decoded.files.cend() || known->stamp != now) return std::nullopt;
    return known->picture;
}

// Where a check keeps aside what decoding a picture of this shape holds
// whole: in the folder of layer picture stores, where its decoder can keep
// anything aside and a file can be made there; else nowhere, and the check
// waits for room in memory.
QString CheckAside(LayerPictureShape const& shape) {
    if (!shape.HoldsAside()) return {};
    LayerPictureStore const store;
    return store.CannotWrite().isEmpty() ? store.Folder() : QString();
}

// What the full checks' decodings hold at once together (but those let in
// beyond it): LayerPictureChecksBytesAtMost.
std::atomic<std::size_t> checksBytesAtMost{kLayerPictureChecksBytesAtMost};

// What a check's decoding holds beside its rows: memory reserved briefly in
// the process's ledger, and the room on the disc promised to its scratch
// file where it keeps what it holds whole aside. The file goes first, so
// that a decoding the memory given back lets in finds its room on the disc.
struct CheckMemory {
    MemoryLedger::Reservation reserved;
    std::unique_ptr<LayerPictureStore::AsideRoom> aside;
};

// Whether the process's room holds `bytes` for a check's decoding beyond the
// checks' bound, beside what the renders under way, the other checks and the
// cache reserved (`others`) and the pool's threads yet to start of those the
// checks run side by side on (`sideBySide`): where half the room the process
// may take holds it, the rest left to the work it runs beside. Not where the
// room cannot be read.
bool FitsInHalfTheRoom(MemoryLedger::Turn const& turn, std::size_t others, std::size_t bytes,
                       int sideBySide) {
    std::optional<std::size_t> const room = turn.MeasureRoom(sideBySide);
    return room && bytes <= (*room - std::min(*room, others)) / 2;
}

// Reserves briefly in the process's ledger what a check's decoding holds:
// `inMemory` bytes, or `kept` with what it holds whole kept aside by `store`
// (none where it cannot keep it aside). In memory where that fits beside
// what the other checks reserved, within the checks' bound; else kept aside,
// rather than waiting, where it can and the disc has room for its file
// beside the stores and other scratch files (read with the ledger let go, so
// that a stalled folder holds up no render nor check); else in memory beyond
// the bound, at once, where the process's room holds it (an RLE bitmap's
// indices, an interlaced GIF's lines and an XPM's colour table cannot be
// kept aside); else once it fits. A need
// beyond the bound alone waits until no other check holds anything. A check
// waits only while another check holds memory, which that check gives back
// as it ends, and hears `abort` meanwhile. It runs beside `sideBySide` - 1
// other checks, each on a thread of its own.
CheckMemory TakeCheckMemory(std::size_t inMemory, std::optional<std::size_t> kept,
                            LayerPictureStore const& store, AbortTester const* abort,
                            int sideBySide) {
    CheckMemory taken;
    std::size_t need = inMemory;
    bool discAsked = !kept || *kept >= inMemory;
    for (;;) {
        {
            MemoryLedger::Turn turn(MemoryLedger::OfTheProcess(), &taken, abort);
            std::size_t const others = turn.Others();
            // Read after Others, which notes the releases seen: one since
            // ends the wait below at once.
            std::size_t const checks = turn.Brief();
            bool const fits = need == 0 || checks + need <= checksBytesAtMost.load();
            if (fits || (discAsked &&
                         (checks == 0 ||
                          (!taken.aside && FitsInHalfTheRoom(turn, others, need, sideBySide))))) {
                taken.reserved = turn.ReserveBriefly(need);
                return taken;
            }
            if (discAsked) {
                turn.WaitForARelease(abort);
                continue;
            }
        }
        discAsked = true;
        taken.aside = store.PromiseAside(qint64(inMemory - *kept));
        if (taken.aside) need = *kept;
    }
}

// Decodes every row, keeping none, in memory the process's ledger reserves
// for a full check (TakeCheckMemory), with what it holds whole kept in
// `aside` where that is not empty and memory does not hold it.
bool DecodesRows(QFileInfo const& file, LayerPictureShape const& shape, QSize const& decoded,
                 QString const& aside, AbortTester const* abort, int sideBySide) {
    LayerPictureStore const store(aside);
    CheckMemory const taken = TakeCheckMemory(
        shape.BytesToDecode(decoded),
        aside.isEmpty() ? std::nullopt : std::optional(shape.BytesToDecode(decoded, true)), store,
        abort, sideBySide);
    LayerPictureRows rows;
    rows.start = [](int, int, PixelOrganization const&) {};
    rows.row = [](unsigned char const*) {};
    rows.header = &shape;
    if (taken.aside) rows.aside = &taken.aside->File();
    return DecodeLayerPictureRows(file.filePath(), 1, 1, rows);
}

// Whether what a read of the file as its header `known` found may be
// remembered: the file holds it still and its stamp tells any write since
// (its header is then known settled too); not where it was written since,
// which is read anew next time, or its stamp cannot tell yet.
bool Settled(QFileInfo const& file, LayerPictureCache::Known const& known, LayerPictureRead& read) {
    return SettleInCache(read, file.filePath(), known) == LayerFileNow::kAsRead;
}

// Decodes every row, keeping none (a JPEG at an eighth of its size), turned
// as its header known recorded: kNone, kDamaged where the rows fail while
// the file stands still (kUnreadable where it was written meanwhile), or
// kMemoryShort where the memory ran out.
LayerPictureFault Decodes(QFileInfo const& file, LayerPictureCache::Known const& known,
                          AbortTester const* abort, int sideBySide) {
    auto const fault = [](bool picture, bool stoodStill = true) {
        if (picture) return LayerPictureFault::kNone;
        return stoodStill ? LayerPictureFault::kDamaged : LayerPictureFault::kUnreadable;
    };
    if (std::optional<bool> const decodes = KnownToDecode(file)) return fault(*decodes);
    LayerPictureCache::Stamp const& stamp = known.stamp;
    LayerPictureShape const& shape = known.header.shape;
    Decoded now{stamp};
    LayerPictureRead read(file.filePath(), known);
    try {
        QSize const decoded = LayerPictureDecodedSize(shape, 1, 1);
        QString const aside = CheckAside(shape);
        try {
            now.picture = DecodesRows(file, shape, decoded, aside, abort, sideBySide);
        } catch (RenderFailure const&) {
            // Its scratch file could not be made or written (a disc filled,
            // a folder made read-only meanwhile): the check holds it in
            // memory instead, once the ledger has room for it.
            if (aside.isEmpty()) throw;
            now.picture = DecodesRows(file, shape, decoded, QString(), abort, sideBySide);
        }
    } catch (std::bad_alloc const&) {
        // Not remembered: the next look may find the memory.
        return LayerPictureFault::kMemoryShort;
    } catch (RenderFailure const&) {
        // Nor is a scratch file that failed: the file itself may be sound.
        // A check runs on a pool thread, whose waiter is the window.
        return LayerPictureFault::kUnreadable;
    }
    // Judged only as the file was when its header was read: one written
    // meanwhile is judged again next time.
    if (!Settled(file, known, read)) return fault(now.picture, false);
    // A render, which would otherwise find it out part way, ends at once
    // for it, or, where the box before a batch named it, leaves it out.
    if (!now.picture) LayerPictureCache::Shared().Damaged(file.filePath(), stamp);
    DecodedFiles& decoded = Checked();
    std::lock_guard const held(decoded.lock);
    // A run meets few pictures; a flood of names is not kept for ever.
    if (decoded.files.size() >= 1024) decoded.files.clear();
    decoded.files.insert(file.filePath(), now);
    return fault(now.picture);
}

// A full check reads a file written while its header was read at most this
// often.
constexpr int kJudgedAtMost = 2;

// The fault the header of a regular file tells, or a render or check
// found past it.
LayerPictureFault HeaderFault(LayerPictureCache::Known const& known) {
    if (known.damaged) return LayerPictureFault::kDamaged;
    switch (known.header.verdict) {
        case LayerPictureHeader::Verdict::kPicture:
            return LayerPictureFault::kNone;
        case LayerPictureHeader::Verdict::kTooLarge:
            return LayerPictureFault::kTooLarge;
        default:
            return LayerPictureFault::kUnreadable;
    }
}

// The fault of a name by where it leads and what lies there, the file's
// content judged by picture(file).
template <class Picture>
LayerPictureFault FaultOf(QString const& baseFolder, QString const& fileName,
                          Picture const& picture) {
    LayerPictureName const name = Resolve(baseFolder, fileName);
    if (name.refused) return LayerPictureFault::kRefused;
    if (name.noPicture) return LayerPictureFault::kUnreadable;
    if (name.path.isEmpty()) return LayerPictureFault::kMissing;
    QFileInfo const file(name.path);
    if (!file.exists()) return LayerPictureFault::kMissing;
    // Only a regular file is opened: a named pipe would wait for a writer.
    if (!file.isFile() || !file.isReadable()) return LayerPictureFault::kUnreadable;
    return picture(file);
}

}  // namespace

QString FactoryTexturesFolder() {
    QString const factory = FactorySettingsFolder();
    return factory.isEmpty() ? QString() : factory + QStringLiteral("/Textures/");
}

QString LayerPicturePath(QString const& baseFolder, QString const& fileName) {
    return Resolve(baseFolder, fileName).path;
}

LayerPictureFault LayerPictureNameFaultOf(QString const& baseFolder, QString const& fileName) {
    return FaultOf(baseFolder, fileName, [](QFileInfo const& file) {
        if (std::optional<bool> const known = KnownToDecode(file); known && !*known) {
            return LayerPictureFault::kDamaged;
        }
        // A header read racy tells nothing until a read after it settles it.
        std::optional<LayerPictureCache::Known> const header =
            LayerPictureCache::Shared().KnownHeader(file.filePath());
        return header && !header->unsettled ? HeaderFault(*header) : LayerPictureFault::kNone;
    });
}

LayerPictureFault LayerPictureFullFaultOf(QString const& baseFolder, QString const& fileName,
                                          AbortTester const* abort, int sideBySide) {
    return FaultOf(baseFolder, fileName, [abort, sideBySide](QFileInfo const& file) {
        // What a header read racy tells against the file is told only once
        // the file holds what was read (and known by the name from then on).
        // A file written meanwhile is judged anew as it is now, which a read
        // at the same stamp no longer races with; one written on through
        // that too is told nothing against: a render reads it anew, and ends
        // told it changed where it still does.
        for (int judged = 0; judged < kJudgedAtMost; ++judged) {
            LayerPictureCache::Known const known =
                LayerPictureCache::Shared().Header(file.filePath());
            LayerPictureFault const fault = HeaderFault(known);
            if (fault == LayerPictureFault::kNone) return Decodes(file, known, abort, sideBySide);
            if (!known.unsettled) return fault;
            LayerPictureRead read(file.filePath(), known);
            if (SettleInCache(read, file.filePath(), known) != LayerFileNow::kChanged) return fault;
        }
        return LayerPictureFault::kNone;
    });
}

std::size_t LayerPictureChecksBytesAtMost() {
    return checksBytesAtMost.load();
}

void SetLayerPictureChecksBytesAtMost(std::size_t bytes) {
    checksBytesAtMost = bytes;
}

void AllowChosenLayerPicture(QString const& path) {
    if (QDir::isRelativePath(path)) return;
    ChosenPictures& chosen = Chosen();
    std::lock_guard const held(chosen.lock);
    chosen.paths.insert(Resolved(path));
}
