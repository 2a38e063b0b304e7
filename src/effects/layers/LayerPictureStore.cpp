#include "effects/layers/LayerPictureStore.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "effects/layers/LayerPictureFaultWords.h"
#include "imaging/RenderException.h"
#include "imaging/budget/DiscBudget.h"
#include "platform/DataFolders.h"
#include "platform/ScratchFile.h"

namespace {

// How much of a picture's room is taken on the disc at once, the plan's
// part of it given back after each.
constexpr qint64 kPromisedAtOnce = qint64{64} << 20;

DiscBudget& Budget() {
    return DiscBudget::OfTheProgram();
}

}  // namespace

LayerPictureStore::LayerPictureStore() : LayerPictureStore(DefaultFolder()) {}

LayerPictureStore::LayerPictureStore(QString folder, DiscReader readDisc)
    : folder(std::move(folder)), readDisc(std::move(readDisc)) {}

LayerPictureStore::~LayerPictureStore() {
    Budget().Take(-bytes.load());
}

QString LayerPictureStore::DefaultFolder() {
    QString const cache = platform::UserCachePath();
    if (cache.isEmpty()) return {};
    return QDir::cleanPath(cache + QLatin1Char('/') + platform::ProductDataSubfolder());
}

void LayerPictureStore::Fail(platform::ScratchPictures const& file) const {
    throw RenderFailure(LayerPictureStoreFailedText(folder, file.ErrorText()));
}

LayerPictureStore::Writer::Writer(LayerPictureStore& store, IntRect const& bounds,
                                  PixelOrganization const& layout, bool byColumns)
    : store(store),
      bounds(bounds),
      layout(layout),
      file(std::make_shared<platform::ScratchPictures>(store.folder)),
      writer(*file, bounds.Width(), bounds.Height(), layout.totalChannels, byColumns) {
    if (!writer.Opened()) store.Fail(*file);
    store.Promise(qint64(bounds.Width()) * bounds.Height() * layout.totalChannels, writer, *file);
}

void LayerPictureStore::Writer::Push(unsigned char const* row) {
    if (!writer.Push(row)) store.Fail(*file);
}

LayerPictureStore::Place LayerPictureStore::Writer::Finish() {
    Place place{file, {}, bounds, layout};
    if (!writer.Finish(place.at)) store.Fail(*file);
    return place;
}

void LayerPictureStore::Promise(qint64 picture, platform::ScratchPictures::Writer& writer,
                                platform::ScratchPictures const& file) {
    std::unique_lock held = Budget().Turn();
    // What the plan kept for it is the picture's already; the rest goes with
    // the plan's part of it, whether it is taken or refused.
    qint64 const drawn = std::min(picture, planned);
    std::optional<qint64> const room = PromiseHeld(picture, drawn);
    // Taken in its file a chunk at a time, the plan giving back as much of
    // its part right after each, so that no other program is shown that
    // part free meanwhile and the disc never needs room for it twice.
    bool taken = !room;
    for (qint64 at = 0; taken && at < picture; at += kPromisedAtOnce) {
        qint64 const chunk = std::min(kPromisedAtOnce, picture - at);
        taken = writer.Allocate(at, chunk);
        if (taken && at < drawn) KeepOnDisc(planned - std::min(drawn, at + chunk));
    }
    if (!room && !taken) Budget().Take(-picture);
    planned -= drawn;
    Budget().Plan(-drawn);
    KeepOnDisc(planned);
    // Another program may have taken the disc's room between its reading and
    // the taking: read again, the promise goes back where the room is passed.
    if (taken && !RoomHeldOnDisc()) {
        writer.GiveBack();
        Budget().Take(-picture);
        std::optional<qint64> const now = RoomOnDisc();
        held.unlock();
        RefuseOnDisc(picture, now.value_or(0));
    }
    if (room) {
        held.unlock();
        RefuseOnDisc(picture, *room);
    }
    if (!taken) {
        held.unlock();
        RefuseUntaken(picture, file.DiscFull(), file.ErrorText());
    }
    bytes += picture;
}

std::optional<qint64> LayerPictureStore::PromiseHeld(qint64 picture, qint64 kept) const {
    std::optional<qint64> const room = RoomOnDisc();
    if (room && picture - kept > *room) return room;
    Budget().Take(picture);
    return std::nullopt;
}

bool LayerPictureStore::KeepOnDisc(qint64 size) {
    if (!plannedOnDisc) {
        if (size == 0) return true;
        plannedOnDisc = std::make_unique<platform::ScratchFile>(folder);
    }
    if (!plannedOnDisc->IsOpen()) return false;
    bool const kept = size > keptOnDisc ? plannedOnDisc->Allocate(keptOnDisc, size - keptOnDisc)
                                        : plannedOnDisc->Shrink(size);
    if (kept) keptOnDisc = size;
    return kept;
}

LayerPictureStore::Plan::Plan(LayerPictureStore& store, qint64 bytes) : store(&store) {
    std::unique_lock held = Budget().Turn();
    if (std::optional<qint64> const room = store.RoomOnDisc(); room && bytes > *room) {
        held.unlock();
        store.RefuseOnDisc(bytes, *room);
    }
    if (!store.KeepOnDisc(store.planned + bytes)) {
        platform::ScratchFile const& file = *store.plannedOnDisc;
        bool const full = file.DiscFull();
        QString const reason = file.ErrorText();
        // Whatever it took goes back with it.
        store.KeepOnDisc(store.planned);
        held.unlock();
        store.RefuseUntaken(bytes, full, reason);
    }
    store.planned += bytes;
    Budget().Plan(bytes);
    // As a promise: read again, the plan goes back where the room is passed.
    if (!store.RoomHeldOnDisc()) {
        store.planned -= bytes;
        Budget().Plan(-bytes);
        store.KeepOnDisc(store.planned);
        std::optional<qint64> const now = store.RoomOnDisc();
        held.unlock();
        store.RefuseOnDisc(bytes, now.value_or(0));
    }
}

LayerPictureStore::Plan::~Plan() {
    std::unique_lock const held = Budget().Turn();
    Budget().Plan(-store->planned);
    store->planned = 0;
    store->KeepOnDisc(0);
}

void LayerPictureStore::RefuseOnDisc(qint64 picture, qint64 room) const {
    throw RenderFailure(LayerPictureStoreDiscShortText(folder, bytes.load(), picture, room));
}

void LayerPictureStore::RefuseUntaken(qint64 bytes, bool discFull, QString const& reason) const {
    // The disc could not take what its reading said it had room for (other
    // programs wrote meanwhile): the room read again is told where it falls
    // short, the system's words where it still would not.
    if (discFull) {
        if (std::optional<qint64> const room = RoomOnDisc(); room && *room < bytes) {
            RefuseOnDisc(bytes, *room);
        }
    }
    throw RenderFailure(LayerPictureStoreFailedText(folder, reason));
}

bool LayerPictureStore::RoomHeldOnDisc() const {
    std::optional<qint64> const left = RoomLeftOnDisc();
    return !left || *left >= 0;
}

LayerPictureStore::AsideTaking LayerPictureStore::TakeAside(AsideRoom& aside) const {
    if (PromiseHeld(aside.bytes)) return AsideTaking::kPastTheRoom;
    bool const allocated = aside.file->Reserve(aside.bytes);
    if (allocated && RoomHeldOnDisc()) {
        Budget().TakeAside();
        aside.counted = true;
        return AsideTaking::kTaken;
    }
    aside.file->Shrink(0);
    Budget().Take(-aside.bytes);
    return allocated || aside.file->DiscFull() ? AsideTaking::kPastTheRoom : AsideTaking::kUntaken;
}

std::unique_ptr<LayerPictureStore::AsideRoom> LayerPictureStore::PromiseAside(qint64 file) const {
    // Its file is made before the turn, so that a folder slow to make one in
    // holds up no other taking; and goes after it.
    std::unique_ptr<AsideRoom> aside(new AsideRoom(folder, file));
    if (!aside->file->IsOpen()) return nullptr;
    std::unique_lock const held = Budget().Turn();
    if (TakeAside(*aside) != AsideTaking::kTaken) return nullptr;
    return aside;
}

std::unique_ptr<LayerPictureStore::AsideRoom> LayerPictureStore::PromiseAsideOrWait(
    qint64 file, std::function<void()> const& waiting) const {
    std::unique_ptr<AsideRoom> aside(new AsideRoom(folder, file));
    platform::ScratchFile const& made = *aside->file;
    if (!made.IsOpen()) RefuseUntaken(file, false, made.ErrorText());
    std::unique_lock held = Budget().Turn();
    AsideTaking taken;
    while ((taken = TakeAside(*aside)) == AsideTaking::kPastTheRoom && Budget().AsidesHeld()) {
        Budget().WaitForAnAsideToGo(held, waiting);
    }
    if (taken == AsideTaking::kTaken) return aside;
    held.unlock();
    // Past the room by its reading, it is refused with the room read again;
    // where the disc was full all the same, with the system's words for that.
    QString const reason = made.DiscFull() || taken == AsideTaking::kUntaken
                               ? made.ErrorText()
                               : QString::fromLocal8Bit(std::strerror(ENOSPC));
    RefuseUntaken(file, taken == AsideTaking::kPastTheRoom, reason);
}

LayerPictureStore::AsideRoom::AsideRoom(QString const& folder, qint64 bytes)
    : bytes(bytes), file(std::make_unique<platform::ScratchFile>(folder)) {}

LayerPictureStore::AsideRoom::~AsideRoom() {
    std::unique_lock held = Budget().Turn();
    // Its room is given back on the disc within the turn, so that no reading
    // meanwhile finds it free while it is counted still.
    file.reset();
    if (counted) Budget().AsideGone(bytes, std::move(held));
}

Image<unsigned char> LayerPictureStore::Read(Place const& place, IntRect const& rect) const {
    Image<unsigned char> pixels(place.layout, rect);
    IntRect const& b = place.bounds;
    if (!place.file->Read(place.at, rect.left - b.left, rect.top - b.top, rect.right - b.left,
                          rect.bottom - b.top, pixels.Data(),
                          std::size_t(pixels.buffer.rowBytes))) {
        Fail(*place.file);
    }
    return pixels;
}

std::optional<qint64> LayerPictureStore::RoomOnDisc() const {
    std::optional<qint64> const left = RoomLeftOnDisc();
    if (!left) return std::nullopt;
    return std::max<qint64>(0, *left);
}

std::optional<qint64> LayerPictureStore::RoomLeftOnDisc() const {
    std::optional<platform::DiscReading> const disc = readDisc ? readDisc(folder) : std::nullopt;
    if (!disc) return std::nullopt;
    return Budget().RoomLeft(disc->AvailableBytes());
}

QString LayerPictureStore::CannotWrite() const {
    platform::ScratchFile const probe(folder);
    return probe.IsOpen() ? QString() : probe.ErrorText();
}
