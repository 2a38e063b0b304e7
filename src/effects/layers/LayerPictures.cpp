#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoding.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureRace.h"
#include "effects/layers/LayerPictureReading.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "effects/layers/MultipleLayers.h"
#include "effects/layers/SingleLayer.h"
#include "imaging/ParallelFor.h"
#include "imaging/RenderException.h"

namespace {

constexpr int kPlaceholderSide = 100;

// How soon a decoding waiting for room hears its render's cancel: the window
// may be waiting for that render to end.
constexpr std::chrono::milliseconds kDecodingWaitHeardWithin{20};

// How a picture named by path is held for a layer that may turn or not:
// by its destination (empty for its own size). Layers holding a picture
// alike share it.
using HeldKey = std::tuple<QString, int, int, int, int>;
HeldKey KeyOf(QString const& path, IntRect const& at) {
    return HeldKey(path, at.left, at.top, at.right, at.bottom);
}

// A picture the layers of a render read: where it comes from and how it is
// held.
struct Wanted {
    QString path;
    LayerPictureCache::Known known;
    IntRect destination;
    // A layer turns it: stored, it is read by columns.
    bool turned = false;
    bool stored = false;
    std::shared_ptr<LayerPicture const> picture;

    // Held in memory, the address space it takes; stored, the bytes it
    // writes.
    std::size_t Bytes() const {
        return LayerPictureHeldBytes(HeldBounds(), known.header.shape.Channels());
    }
    qint64 StoredBytes() const {
        IntRect const at = HeldBounds();
        return qint64(at.Width()) * at.Height() * known.header.shape.Channels();
    }
    IntRect HeldBounds() const {
        LayerPictureShape const& shape = known.header.shape;
        return LayerPictureHeldBounds(shape.width, shape.height, destination);
    }
    // What decoding it holds at once beside its rows, what it holds whole
    // kept aside or not.
    std::size_t BytesToDecode(bool aside = false) const {
        LayerPictureShape const& shape = known.header.shape;
        int const atLeastWidth = destination.IsEmpty() ? shape.width : destination.Width();
        int const atLeastHeight = destination.IsEmpty() ? shape.height : destination.Height();
        return shape.BytesToDecode(LayerPictureDecodedSize(shape, atLeastWidth, atLeastHeight),
                                   aside);
    }
    // What decoding it keeps aside on disc, where it can keep anything aside.
    std::optional<qint64> AsideBytes() const {
        if (!known.header.shape.HoldsAside()) return std::nullopt;
        return qint64(BytesToDecode() - BytesToDecode(true));
    }
};

// In a render, a picture that cannot be drawn as the layers naming it want
// ends it with words naming it, rather than leave them out: one known
// damaged while its file is unchanged, one whose file was written while it
// was read, and one that is no picture (or no file) where it was one when
// last read; unless the user chose to go on without it in the box before
// the batch. Elsewhere its layers get no picture.
void EndUnlessLeftOut(QString const& path, LayerPictureCache::Known const& known,
                      LayerPictureRoom const* room) {
    if (!room || (!known.damaged && !known.changed && !known.noLonger)) return;
    if (GoingOnWithout::LeftOut(path, known.stamp)) return;
    if (known.damaged) throw RenderFailure(LayerPictureDamagedText(path));
    // Both last only while the file is written.
    if (known.changed) throw RenderFailure(LayerPictureChangedText(path), path);
    throw RenderFailure(LayerPictureNoLongerText(path), path);
}

// Decodes one picture the layers want. Only a decode its file stood still
// for is drawn: a file written meanwhile may have given the rows of one
// picture decoded by the header and tables of another. A picture found
// damaged is known so while its file is unchanged. The wait for a racy read
// to settle hears the render's cancel through rowsDecoded.
void Decode(Wanted& picture, LayerPictureRoom const* room, platform::ScratchFile* aside,
            std::function<void(double pixels)> const& rowsDecoded) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    LayerPictureTarget target;
    if (picture.stored) {
        target.store = room->store;
        target.byColumns = picture.turned;
    }
    target.aside = aside;
    LayerPictureRead read(picture.path, picture.known);
    picture.picture = DecodeDrawnPicture(picture.path, picture.known.header.shape,
                                         picture.destination, target, rowsDecoded);
    LayerFileNow const now = SettleInCache(read, picture.path, picture.known, [&] {
        if (rowsDecoded) rowsDecoded(0.0);
    });
    LayerPictureCache::Known found = picture.known;
    found.changed = now == LayerFileNow::kChanged;
    bool const settled = now == LayerFileNow::kAsRead;
    if (picture.picture && !found.changed) {
        if (!picture.stored && settled) {
            cache.Keep(picture.path, picture.known.stamp, picture.destination, picture.picture,
                       room ? room->reservedBy : nullptr);
        }
        return;
    }
    picture.picture.reset();
    if (!found.changed) {
        if (settled) cache.Damaged(picture.path, picture.known.stamp);
        found.damaged = true;
    }
    EndUnlessLeftOut(picture.path, found, room);
}

}  // namespace

void SingleLayer::ReadImage(QString const& path, IntRect const& area,
                            std::function<void(double pixels)> const& rowsDecoded) {
    if (loaded_) return;
    // Only a regular file can be a picture; opening a named pipe or a
    // terminal that a stored setting names would wait for ever.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        picture_ = LayerPictureCache::Shared().Get(path, area, MayTurn(), rowsDecoded);
    } else {
        picture_.reset();
    }
    if (picture_) {
        loaded_ = true;
        return;
    }
    UsePlaceholder();
}

void SingleLayer::UsePlaceholder() {
    picture_.reset();
    auto placeholder =
        std::make_shared<Image<unsigned char> >(PixelOrganization(kColorSpaceRGB, 3, true),
                                                IntRect(0, 0, kPlaceholderSide, kPlaceholderSide));
    std::memset(placeholder->Data(), 0,
                static_cast<std::size_t>(placeholder->buffer.rowBytes) * kPlaceholderSide);
    picture_ = LayerPicture::Whole(std::move(placeholder));
    visible_ = false;
    loaded_ = false;
}

void MultipleLayers::ReadImages() {
    ReadLayerPictures({this});
}

struct LayerPictureReading::Pictures {
    std::vector<Wanted> wanted;
    // Each layer to read, and the picture it wants.
    std::vector<std::pair<std::shared_ptr<SingleLayer>, std::size_t> > readers;
    // The pictures in memory the loaded visible layers draw.
    std::vector<LayerPicture const*> loaded;
    // Those wanted that are to be decoded, the least demanding first.
    std::vector<std::size_t> decoded;
    // Every regular file named, as its header was read.
    std::map<QString, LayerPictureCache::Known> headers;
};

LayerPictureReading::LayerPictureReading(std::vector<MultipleLayers*> const& lists,
                                         IntRect const& area, int threads)
    : pictures(std::make_unique<Pictures>()) {
    // What the layers read, each picture once however many layers of these
    // lists hold it alike: the cache may not keep a large picture, but every
    // layer drawing it shares the one read. A file that failed is not tried
    // again for the other layers naming it.
    LayerPictureCache& cache = LayerPictureCache::Shared();
    std::vector<std::pair<std::shared_ptr<SingleLayer>, QString> > named;
    std::map<QString, LayerPictureCache::Known>& headers = pictures->headers;
    for (MultipleLayers const* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            std::shared_ptr<SingleLayer> const layer = list->GetLayer(i);
            if (!layer->IsVisible()) continue;
            if (layer->IsLoaded()) {
                LayerPicture const* const picture = layer->GetPicture().get();
                std::vector<LayerPicture const*>& loaded = pictures->loaded;
                if (picture->pixels &&
                    std::find(loaded.begin(), loaded.end(), picture) == loaded.end())
                    loaded.push_back(picture);
                continue;
            }
            QString const path = LayerPicturePath(list->GetBaseFolder(), layer->GetFilename());
            named.emplace_back(layer, path);
            // The cache opens only a regular file: a pipe would hold the
            // reader. A file gone where a picture was read is being replaced.
            if (!path.isEmpty()) headers.try_emplace(path);
        }
    }
    // The headers side by side: reading one may take as long as decoding a
    // small picture.
    std::vector<std::map<QString, LayerPictureCache::Known>::iterator> files;
    for (auto file = headers.begin(); file != headers.end(); ++file) files.push_back(file);
    ParallelFor(int(files.size()), threads, [&](int i) {
        files[std::size_t(i)]->second = cache.Header(files[std::size_t(i)]->first);
    });
    std::vector<Wanted>& wanted = pictures->wanted;
    std::map<HeldKey, std::size_t> held;
    for (auto const& [layer, path] : named) {
        auto const header = headers.find(path);
        LayerPictureCache::Known const known =
            header == headers.end() ? LayerPictureCache::Known{} : header->second;
        LayerPictureShape const& shape = known.header.shape;
        IntRect const at = known.header.IsPicture()
                               ? LayerPictureCache::HeldFor(shape, area, layer->MayTurn())
                               : IntRect();
        HeldKey const key = known.header.IsPicture() ? KeyOf(path, at) : HeldKey();
        auto const [found, added] = held.emplace(key, wanted.size());
        if (added) {
            Wanted picture;
            picture.path = known.header.IsPicture() ? path : QString();
            picture.known = known;
            picture.destination = at;
            if (known.header.IsPicture()) picture.picture = cache.Held(path, known.stamp, at);
            wanted.push_back(std::move(picture));
        }
        wanted[found->second].turned =
            wanted[found->second].turned ||
            LayerPictureTurns(area, shape.width, shape.height, layer->MayTurn());
        pictures->readers.emplace_back(layer, found->second);
    }
    std::vector<std::size_t>& decoded = pictures->decoded;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!wanted[i].picture && !wanted[i].path.isEmpty()) decoded.push_back(i);
    }
    std::stable_sort(decoded.begin(), decoded.end(), [&](std::size_t a, std::size_t b) {
        return wanted[a].BytesToDecode() < wanted[b].BytesToDecode();
    });
}

LayerPictureReading::~LayerPictureReading() = default;

int LayerPictureReading::ToDecode() const {
    return int(pictures->decoded.size());
}

double LayerPictureReading::PixelsToDecode() const {
    double pixels = 0.0;
    for (std::size_t i : pictures->decoded) {
        LayerPictureShape const& shape = pictures->wanted[i].known.header.shape;
        pixels += double(shape.width) * double(shape.height);
    }
    return pixels;
}

void LayerPictureReading::StoreLargest(int count) {
    std::vector<Wanted>& wanted = pictures->wanted;
    std::vector<std::size_t> bySize = pictures->decoded;
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
        return wanted[a].Bytes() > wanted[b].Bytes();
    });
    for (std::size_t k = 0; k < bySize.size(); ++k) wanted[bySize[k]].stored = int(k) < count;
}

std::size_t LayerPictureReading::HeldAlready() const {
    std::size_t bytes = 0;
    for (LayerPicture const* picture : pictures->loaded) bytes += picture->Bytes();
    for (Wanted const& picture : pictures->wanted) {
        if (picture.picture && std::find(pictures->loaded.begin(), pictures->loaded.end(),
                                         picture.picture.get()) == pictures->loaded.end()) {
            bytes += picture.picture->Bytes();
        }
    }
    return bytes;
}

std::size_t LayerPictureReading::HeldBytes() const {
    std::size_t bytes = 0;
    for (std::size_t i : pictures->decoded) {
        if (!pictures->wanted[i].stored) bytes += pictures->wanted[i].Bytes();
    }
    return bytes;
}

qint64 LayerPictureReading::StoredBytes() const {
    qint64 bytes = 0;
    for (std::size_t i : pictures->decoded) {
        if (pictures->wanted[i].stored) bytes += pictures->wanted[i].StoredBytes();
    }
    return bytes;
}

std::size_t LayerPictureReading::LeastToDecode(qint64 asideRoom) const {
    qint64 const room = asideRoom - StoredBytes();
    std::size_t least = 0;
    for (std::size_t i : pictures->decoded) {
        Wanted const& picture = pictures->wanted[i];
        std::optional<qint64> const aside = picture.AsideBytes();
        least = std::max(least, picture.BytesToDecode(aside && *aside <= room));
    }
    return least;
}

LayerPictureReading::DecodingRoom::Grant::~Grant() {
    // The file goes first, so that a decoding the memory given back lets in
    // finds its room on the disc.
    disc.reset();
    if (!room) return;
    {
        std::lock_guard const giving(room->lock);
        room->held -= bytes;
    }
    room->freed.notify_all();
}

LayerPictureReading::DecodingRoom::Grant LayerPictureReading::DecodingRoom::Admit(
    std::size_t inMemory, std::optional<std::size_t> aside, DiscRoom const& disc,
    std::function<void()> const& waiting) {
    std::unique_lock taking(lock);
    std::unique_ptr<LayerPictureStore::AsideRoom> onDisc;
    if (!Fits(inMemory) && aside && *aside < inMemory && disc) {
        taking.unlock();
        onDisc = disc();
        taking.lock();
    }
    std::size_t const need = onDisc ? *aside : inMemory;
    while (!Fits(need) && (need <= most || held > 0)) {
        freed.wait_for(taking, kDecodingWaitHeardWithin);
        if (waiting) {
            taking.unlock();
            waiting();
            taking.lock();
        }
    }
    held += need;
    return Grant(*this, need, std::move(onDisc));
}

LayerPictureReading::Planned::Planned(LayerPictureReading const& reading) {
    std::vector<Wanted> const& wanted = reading.pictures->wanted;
    std::vector<std::shared_ptr<LayerPicture const> > planned(wanted.size());
    for (std::size_t i : reading.pictures->decoded) {
        Wanted const& picture = wanted[i];
        LayerPictureShape const& shape = picture.known.header.shape;
        auto standing = std::make_shared<LayerPicture>();
        standing->width = shape.width;
        standing->height = shape.height;
        standing->destination = picture.destination;
        standing->place.layout = PixelOrganization(shape.gray ? kColorSpaceGray : kColorSpaceRGB,
                                                   shape.gray ? 1 : 3, shape.alpha);
        standing->plan = LayerPicture::Plan{!picture.stored, picture.Bytes()};
        planned[i] = std::move(standing);
    }
    for (auto const& [layer, i] : reading.pictures->readers) {
        own.emplace_back(layer, layer->GetPicture());
        layer->StandIn(wanted[i].picture ? wanted[i].picture : planned[i]);
    }
}

LayerPictureReading::Planned::~Planned() {
    for (auto const& [layer, picture] : own) layer->StandIn(picture);
}

void LayerPictureReading::Read(std::function<void(double pixels)> const& rowsDecoded, int threads,
                               LayerPictureRoom const* room) {
    std::vector<Wanted>& wanted = pictures->wanted;
    std::vector<std::size_t> const& decoded = pictures->decoded;
    // A header read racy that tells of no picture is acted on only once the
    // file, read again, holds what was read: a rewrite that tore it ends the
    // render as changed, rather than leave its layers out.
    for (auto& [path, known] : pictures->headers) {
        if (!known.unsettled || known.header.IsPicture()) continue;
        LayerPictureRead read(path, known);
        known.changed = SettleInCache(read, path, known, [&] {
                            if (rowsDecoded) rowsDecoded(0.0);
                        }) == LayerFileNow::kChanged;
    }
    // A picture known damaged or changed ends the render before any is decoded.
    for (auto const& [path, known] : pictures->headers) EndUnlessLeftOut(path, known, room);
    // Side by side on the threads, the least demanding first, as long as
    // what they hold at once fits. In a render, a decoder that can keep what
    // it holds whole aside in a scratch file does so where it would not fit
    // beside the others, rather than wait, where the disc has room for it
    // beside the store and the other scratch files. One that can never fit
    // in memory waits for other scratch files to go where they hold the
    // disc's room; where none does (the disc's room fell since the render
    // was planned), it ends the render with words naming the disc rather
    // than take memory beyond the render's bound.
    std::size_t const most = room ? room->decodingBytesAtMost : LayerPictureChecksBytesAtMost();
    DecodingRoom decodings(most);
    bool const keepsAside = room && room->store && room->keepsAside;
    // The disc's room for the pictures stored, which scratch files side by
    // side must not take from them.
    std::optional<LayerPictureStore::Plan> plan;
    if (qint64 const stored = StoredBytes(); room && room->store && stored > 0) {
        plan.emplace(*room->store, stored);
    }
    // A wait for room hears the render's cancel, told no pixels.
    auto const waiting = [&] {
        if (rowsDecoded) rowsDecoded(0.0);
    };
    ParallelFor(int(decoded.size()), threads, [&](int k) {
        Wanted& picture = wanted[decoded[std::size_t(k)]];
        std::size_t const inMemory = picture.BytesToDecode();
        std::optional<std::size_t> aside;
        std::unique_ptr<LayerPictureStore::AsideRoom> promised;
        std::optional<qint64> const bytes = picture.AsideBytes();
        if (keepsAside && bytes) {
            aside = picture.BytesToDecode(true);
            if (inMemory > most) promised = room->store->PromiseAsideOrWait(*bytes, waiting);
        }
        DecodingRoom::Grant const grant = decodings.Admit(
            inMemory, aside,
            [&] { return promised ? std::move(promised) : room->store->PromiseAside(*bytes); },
            waiting);
        Decode(picture, room, grant.Aside(), rowsDecoded);
    });
    for (auto const& [layer, i] : pictures->readers) {
        if (wanted[i].picture) {
            layer->SetPicture(wanted[i].picture);
        } else {
            // An empty path reads as unreadable without opening anything.
            layer->ReadImage(QString());
        }
    }
}

void ReadLayerPictures(std::vector<MultipleLayers*> const& lists, IntRect const& area,
                       std::function<void(double pixels)> const& rowsDecoded, int threads) {
    LayerPictureReading(lists, area, threads).Read(rowsDecoded, threads, nullptr);
}

double LayerPixelsToRead(std::vector<std::pair<MultipleLayers*, QString> > const& lists,
                         IntRect const& area, bool readsFiles) {
    std::set<HeldKey> counted;
    double pixels = 0.0;
    LayerPictureCache& cache = LayerPictureCache::Shared();
    for (auto const& [list, text] : lists) {
        MultipleLayers named;
        named.SetValueWithText(text);
        named.SetBaseFolder(list->GetBaseFolder());
        for (int i = 0; i < named.Count(); ++i) {
            SingleLayer const& layer = *named.GetLayer(i);
            if (!layer.IsVisible() || layer.GetFilename().isEmpty()) continue;
            if (i < list->Count() && list->GetLayer(i)->IsLoaded() &&
                list->GetLayer(i)->GetFilename() == layer.GetFilename()) {
                continue;
            }
            QString const path = LayerPicturePath(named.GetBaseFolder(), layer.GetFilename());
            if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
            std::optional<LayerPictureCache::Known> const known =
                readsFiles ? cache.Header(path) : cache.KnownHeader(path);
            if (!known) {
                // Not read yet: it weighs what it is drawn over, once.
                if (counted.insert(KeyOf(path, IntRect())).second) {
                    pixels += double(area.Width()) * double(area.Height());
                }
                continue;
            }
            if (!known->header.IsPicture()) continue;
            IntRect const at =
                LayerPictureCache::HeldFor(known->header.shape, area, layer.MayTurn());
            if (!counted.insert(KeyOf(path, at)).second) continue;
            pixels += cache.PixelsToDecode(path, *known, area, layer.MayTurn());
        }
    }
    return pixels;
}
