/*
 * Loads the pictures of layer lists so that layers naming the same path share one image.
 * ReadLayerPictures first gathers what is already loaded, then gives each visible, unloaded layer
 * a shared picture or has it read its file. ReadImage falls back to a hidden, transparent
 * placeholder when no picture can be had. The two maps live for one call, so a failed path is
 * remembered only within it.
 */
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstring>
#include <new>

#include "effects/LayerPictureFolder.h"
#include "effects/LayerPictureReader.h"
#include "effects/MultipleLayers.h"
#include "effects/SingleLayer.h"

namespace {
constexpr int kPlaceholderSide = 100;
}  // namespace

void SingleLayer::ReadImage(QString const& path) {
    if (loaded_) return;
    try {
        LayerPictureReader const reader = InstalledLayerPictureReader();
        // Only a regular file can be a picture; opening a named pipe or a
        // terminal that a stored setting names would wait for ever.
        if (reader && QFileInfo(path).isFile() && reader(picture_, path) == 0) {
            loaded_ = true;
            return;
        }
    } catch (std::bad_alloc const&) {
    }
    // Reached with no reader installed, a path that is no regular file, a decoder failure or too
    // little memory while decoding. The decoder may have touched picture_, so it is replaced.
    UsePlaceholder();
}

void SingleLayer::UsePlaceholder() {
    picture_.reset();
    auto placeholder =
        std::make_shared<Image<unsigned char> >(PixelOrganization(kColorSpaceRGB, 3, true),
                                                IntRect(0, 0, kPlaceholderSide, kPlaceholderSide));
    // Zeroes every sample, alpha included.
    std::memset(placeholder->Data(), 0,
                static_cast<std::size_t>(placeholder->buffer.rowBytes) * kPlaceholderSide);
    picture_ = std::move(placeholder);
    // Being hidden, the layer is skipped by later calls of ReadLayerPictures; being not loaded, it
    // never lends its placeholder to another layer.
    visible_ = false;
    loaded_ = false;
}

void MultipleLayers::ReadImages() {
    ReadLayerPictures({this});
}

void ReadLayerPictures(std::vector<MultipleLayers*> const& lists) {
    // The pictures the layers hold already, by the path they were read from.
    QHash<QString, std::shared_ptr<Image<unsigned char> > > read;
    // Hidden layers count here too, since a loaded one can lend its picture to a visible one.
    for (MultipleLayers const* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            SingleLayer const& layer = *list->GetLayer(i);
            if (!layer.IsLoaded()) continue;
            QString const path = LayerPicturePath(list->GetBaseFolder(), layer.GetFilename());
            if (!path.isEmpty()) read.insert(path, layer.GetPicture());
        }
    }
    // Keeps a bad file named by several layers from being opened again for each of them.
    QSet<QString> failed;
    for (MultipleLayers const* list : lists) {
        for (int i = 0; i < list->Count(); ++i) {
            std::shared_ptr<SingleLayer> const layer = list->GetLayer(i);
            if (!layer->IsVisible() || layer->IsLoaded()) continue;
            QString const path = LayerPicturePath(list->GetBaseFolder(), layer->GetFilename());
            if (auto const found = read.constFind(path); found != read.cend()) {
                layer->SetPicture(*found);
            } else if (failed.contains(path)) {
                // An empty path reads as unreadable without opening anything.
                layer->ReadImage(QString());
            } else {
                layer->ReadImage(path);
                if (layer->IsLoaded())
                    read.insert(path, layer->GetPicture());
                else
                    failed.insert(path);
            }
        }
    }
}
