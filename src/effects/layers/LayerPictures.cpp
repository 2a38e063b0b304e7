#include <QFileInfo>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <tuple>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureStreams.h"
#include "effects/layers/MultipleLayers.h"
#include "effects/layers/SingleLayer.h"
#include "imaging/ParallelFor.h"

namespace {

constexpr int kPlaceholderSide = 100;

// The picture at path through the cache of layer pictures; none for one
// that cannot be read or is too large for the memory left.
std::shared_ptr<LayerPicture const> ReadPicture(
    QString const& path, IntRect const& area, bool mayTurn,
    std::function<void(double pixels)> const& rowsDecoded) {
    try {
        // Only a regular file can be a picture; opening a named pipe or a
        // terminal that a stored setting names would wait for ever.
        if (path.isEmpty() || !QFileInfo(path).isFile()) return nullptr;
        return LayerPictureCache::Shared().Get(path, area, mayTurn, rowsDecoded);
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

// How a picture named by path is held for a layer that may turn or not:
// by its destination (empty for its own size); none for no picture by its
// header. Layers holding a picture alike share it.
using HeldKey = std::tuple<QString, int, int, int, int>;
std::optional<HeldKey> HeldKeyOf(QString const& path, IntRect const& area, bool mayTurn) {
    if (path.isEmpty()) return std::nullopt;
    std::optional<LayerPictureShape> const shape = LayerPictureCache::Shared().Shape(path);
    if (!shape) return std::nullopt;
    IntRect const at = LayerPictureCache::HeldFor(*shape, area, mayTurn);
    return HeldKey(path, at.left, at.top, at.right, at.bottom);
}

}  // namespace

void SingleLayer::ReadImage(QString const& path, IntRect const& area,
                            std::function<void(double pixels)> const& rowsDecoded) {
    if (loaded_) return;
    picture_ = ReadPicture(path, area, MayTurn(), rowsDecoded);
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
                       LayerPictureStreams const* streams) {
    // What the layers read, each picture once however many layers of these
    // lists hold it alike: the cache may not keep a large picture, but every
    // layer drawing it shares the one read. A file that failed is not tried
    // again for the other layers naming it.
    struct Wanted {
        QString path;
        bool mayTurn = false;
        std::shared_ptr<LayerPicture const> picture;
    };
    std::vector<Wanted> wanted;
    std::vector<std::pair<std::shared_ptr<SingleLayer>, std::size_t> > readers;
    std::map<HeldKey, std::size_t> held;
    for (MultipleLayers const* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            std::shared_ptr<SingleLayer> const layer = list->GetLayer(i);
            if (!layer->IsVisible() || layer->IsLoaded()) continue;
            QString const path = LayerPicturePath(list->GetBaseFolder(), layer->GetFilename());
            std::optional<HeldKey> const key = HeldKeyOf(path, area, layer->MayTurn());
            // A picture the cache holds at that size is taken from there.
            std::shared_ptr<LayerPicture const> const stream =
                streams && key &&
                        LayerPictureCache::Shared().PixelsToDecode(path, area, layer->MayTurn()) > 0
                    ? streams->Streamed(path, layer->MayTurn())
                    : nullptr;
            auto const [found, added] = held.emplace(key.value_or(HeldKey()), wanted.size());
            if (added) wanted.push_back({key ? path : QString(), layer->MayTurn(), stream});
            readers.emplace_back(layer, found->second);
        }
    }
    std::vector<std::size_t> decoded;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!wanted[i].picture && !wanted[i].path.isEmpty()) decoded.push_back(i);
    }
    // Each picture on a thread of its own.
    ParallelFor(int(decoded.size()), threads, [&](int k) {
        Wanted& picture = wanted[decoded[std::size_t(k)]];
        picture.picture = ReadPicture(picture.path, area, picture.mayTurn, rowsDecoded);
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
                         IntRect const& area, LayerPictureStreams const* streams) {
    std::set<HeldKey> counted;
    double pixels = 0.0;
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
            std::optional<HeldKey> const key = HeldKeyOf(path, area, layer.MayTurn());
            // A streamed picture is decoded by the steps that draw it.
            if (!key || !counted.insert(*key).second ||
                (streams && streams->Streamed(path, layer.MayTurn()))) {
                continue;
            }
            pixels += LayerPictureCache::Shared().PixelsToDecode(path, area, layer.MayTurn());
        }
    }
    return pixels;
}
