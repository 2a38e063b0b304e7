#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureChanges.h"
#include "effects/layers/LayerPictureDecoding.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "effects/layers/MultipleLayers.h"
#include "effects/layers/SingleLayer.h"
#include "imaging/ParallelFor.h"
#include "imaging/RenderException.h"

namespace {

constexpr int kPlaceholderSide = 100;

// How a picture named by path is held for a layer that may turn or not:
// by its destination (empty for its own size). Layers holding a picture
// alike share it.
using HeldKey = std::tuple<QString, int, int, int, int>;
HeldKey KeyOf(QString const& path, IntRect const& at) {
    return HeldKey(path, at.left, at.top, at.right, at.bottom);
}

// The memory the pictures decoded side by side hold at once beside their
// rows, taken before each starts and given back as it ends, up to a bound
// each asks by; a picture that needs more than its bound is decoded alone.
class DecodingRoom {
public:
    void Take(std::size_t need, std::size_t most) {
        std::unique_lock held(lock);
        freed.wait(held, [&] { return Fits(need, most); });
        taken += need;
    }
    // Takes what fits at once.
    bool TryTake(std::size_t need, std::size_t most) {
        std::lock_guard const held(lock);
        if (!Fits(need, most)) return false;
        taken += need;
        return true;
    }
    void Give(std::size_t need) {
        {
            std::lock_guard const held(lock);
            taken -= need;
        }
        freed.notify_all();
    }

private:
    bool Fits(std::size_t need, std::size_t most) const {
        return taken == 0 || taken + need <= most;
    }

    std::size_t taken = 0;
    std::mutex lock;
    std::condition_variable freed;
};

// Outside a render, the bytes decoding the pictures side by side may hold at
// once beside their rows.
constexpr std::size_t kDecodingBytesAtMost = LayerPictureCache::kBytesAtMost;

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

    std::size_t Bytes() const {
        LayerPictureShape const& shape = known.header.shape;
        IntRect const at = LayerPictureHeldBounds(shape.width, shape.height, destination);
        return std::size_t(at.Width()) * std::size_t(at.Height()) * std::size_t(shape.Channels());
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
};

// Holds in memory the pictures the cache holds already, then the smallest
// of the others while all of them together take at most bytesAtMost; the
// rest go to the store.
void ChooseStored(std::vector<Wanted>& wanted, std::size_t bytesAtMost) {
    std::size_t held = 0;
    std::vector<std::size_t> decoded;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i].picture) {
            held += wanted[i].picture->Bytes();
        } else if (wanted[i].known.header.IsPicture()) {
            decoded.push_back(i);
        }
    }
    std::stable_sort(decoded.begin(), decoded.end(), [&](std::size_t a, std::size_t b) {
        return wanted[a].Bytes() < wanted[b].Bytes();
    });
    for (std::size_t i : decoded) {
        std::size_t const bytes = wanted[i].Bytes();
        wanted[i].stored = held + bytes > bytesAtMost;
        if (!wanted[i].stored) held += bytes;
    }
}

// In a render, a picture that cannot be drawn as the layers naming it want
// ends it with words naming it, rather than leave them out: one known
// damaged while its file is unchanged, and one whose file was written while
// it was read or is no picture where it was one when last read; unless the
// user chose to go on without it in the box before the batch. Elsewhere its
// layers get no picture.
void EndUnlessLeftOut(QString const& path, LayerPictureCache::Known const& known,
                      LayerPictureRoom const* room) {
    if (!room || (!known.damaged && !known.changed)) return;
    if (GoingOnWithout::LeftOut(path, known.stamp)) return;
    throw RenderFailure(known.damaged ? LayerPictureDamagedText(path)
                                      : LayerPictureChangedText(path));
}

// Decodes one picture the layers want. Only a decode its file stood still
// for is drawn: a file written meanwhile may have given the rows of one
// picture decoded by the header and tables of another. A picture found
// damaged is known so while its file is unchanged.
void Decode(Wanted& picture, LayerPictureRoom const* room, bool aside,
            std::function<void(double pixels)> const& rowsDecoded) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    LayerPictureTarget target;
    if (picture.stored) {
        target.store = room->store;
        target.byColumns = picture.turned;
    }
    if (aside) target.aside = room->store->Folder();
    picture.picture = DecodeDrawnPicture(picture.path, picture.known.header.shape,
                                         picture.destination, target, rowsDecoded);
    LayerPictureCache::Known found = picture.known;
    found.changed = LayerPictureCache::StampOf(picture.path) != picture.known.stamp;
    if (picture.picture && !found.changed) {
        if (!picture.stored) {
            cache.Keep(picture.path, picture.known.stamp, picture.destination, picture.picture);
        }
        return;
    }
    picture.picture.reset();
    if (found.changed) {
        LayerPictureChanges::Shared().Tell(picture.path);
    } else {
        cache.Damaged(picture.path, picture.known.stamp);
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

void ReadLayerPictures(std::vector<MultipleLayers*> const& lists, IntRect const& area,
                       std::function<void(double pixels)> const& rowsDecoded, int threads,
                       LayerPictureRoom const* room) {
    // What the layers read, each picture once however many layers of these
    // lists hold it alike: the cache may not keep a large picture, but every
    // layer drawing it shares the one read. A file that failed is not tried
    // again for the other layers naming it.
    LayerPictureCache& cache = LayerPictureCache::Shared();
    std::vector<Wanted> wanted;
    std::vector<std::pair<std::shared_ptr<SingleLayer>, std::size_t> > readers;
    std::map<HeldKey, std::size_t> held;
    for (MultipleLayers const* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            std::shared_ptr<SingleLayer> const layer = list->GetLayer(i);
            if (!layer->IsVisible() || layer->IsLoaded()) continue;
            QString const path = LayerPicturePath(list->GetBaseFolder(), layer->GetFilename());
            // Only a regular file can be a picture: a pipe would hold the reader.
            LayerPictureCache::Known const known = path.isEmpty() || !QFileInfo(path).isFile()
                                                       ? LayerPictureCache::Known{}
                                                       : cache.Header(path);
            EndUnlessLeftOut(path, known, room);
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
            readers.emplace_back(layer, found->second);
        }
    }
    if (room && room->store) ChooseStored(wanted, room->bytesAtMost);
    std::vector<std::size_t> decoded;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!wanted[i].picture && !wanted[i].path.isEmpty()) decoded.push_back(i);
    }
    // Side by side on the threads, the least demanding first, as long as
    // what they hold at once fits.
    std::stable_sort(decoded.begin(), decoded.end(), [&](std::size_t a, std::size_t b) {
        return wanted[a].BytesToDecode() < wanted[b].BytesToDecode();
    });
    // In a render, a decoder that can keep what it holds whole aside in a
    // scratch file does so where it would not fit beside the others, rather
    // than wait; one that cannot
    // (Qt's) may take twice as much before it waits, so that pictures Qt
    // decodes whole, each taking much, still decode side by side.
    DecodingRoom decoding;
    std::size_t const most = room ? room->decodingBytesAtMost : kDecodingBytesAtMost;
    ParallelFor(int(decoded.size()), threads, [&](int k) {
        Wanted& picture = wanted[decoded[std::size_t(k)]];
        std::size_t need = picture.BytesToDecode();
        bool aside = false;
        if (!room || !room->store || !picture.known.header.shape.HoldsAside()) {
            decoding.Take(need, 2 * most);
        } else if (!decoding.TryTake(need, most)) {
            aside = true;
            need = picture.BytesToDecode(true);
            decoding.Take(need, most);
        }
        struct Given {
            DecodingRoom& room;
            std::size_t need;
            ~Given() { room.Give(need); }
        } const given{decoding, need};
        Decode(picture, room, aside, rowsDecoded);
    });
    for (auto const& [layer, i] : readers) {
        if (wanted[i].picture) {
            layer->SetPicture(wanted[i].picture);
        } else {
            // An empty path reads as unreadable without opening anything.
            layer->ReadImage(QString());
        }
    }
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
