#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>
#include <cstring>
#include <new>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/MultipleLayers.h"
#include "effects/layers/SingleLayer.h"

namespace {
constexpr int kPlaceholderSide = 100;
}  // namespace

void SingleLayer::ReadImage(QString const& path, IntRect const& area,
                            std::function<void(double pixels)> const& rowsDecoded) {
    if (loaded_) return;
    try {
        // Only a regular file can be a picture; opening a named pipe or a
        // terminal that a stored setting names would wait for ever.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            picture_ = LayerPictureCache::Shared().Get(path, area, MayTurn(), rowsDecoded);
            if (picture_) {
                loaded_ = true;
                return;
            }
        }
    } catch (std::bad_alloc const&) {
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
                       std::function<void(double pixels)> const& rowsDecoded) {
    // What the layers read, by path and whether they turn: the cache may
    // not keep a large picture, but every layer of these lists drawing it
    // shares the one read. A file that failed is not tried again for the
    // other layers naming it.
    QHash<QPair<QString, bool>, std::shared_ptr<LayerPicture const> > read;
    QSet<QString> failed;
    for (MultipleLayers const* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            std::shared_ptr<SingleLayer> const layer = list->GetLayer(i);
            if (!layer->IsVisible() || layer->IsLoaded()) continue;
            QString const path = LayerPicturePath(list->GetBaseFolder(), layer->GetFilename());
            QPair<QString, bool> const key(path, layer->MayTurn());
            if (auto const found = read.constFind(key); found != read.cend()) {
                layer->SetPicture(*found);
                continue;
            }
            // An empty path reads as unreadable without opening anything.
            layer->ReadImage(failed.contains(path) ? QString() : path, area, rowsDecoded);
            if (layer->IsLoaded()) {
                read.insert(key, layer->GetPicture());
            } else {
                failed.insert(path);
            }
        }
    }
}

double LayerPixelsToRead(std::vector<std::pair<MultipleLayers*, QString> > const& lists,
                         IntRect const& area) {
    QSet<QPair<QString, bool> > counted;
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
            QPair<QString, bool> const key(path, layer.MayTurn());
            if (path.isEmpty() || counted.contains(key)) continue;
            counted.insert(key);
            pixels += LayerPictureCache::Shared().PixelsToDecode(path, area, layer.MayTurn());
        }
    }
    return pixels;
}
