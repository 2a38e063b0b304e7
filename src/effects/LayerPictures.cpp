#include <QFileInfo>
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
    UsePlaceholder();
}

void SingleLayer::UsePlaceholder() {
    picture_.reset();
    auto placeholder =
        std::make_shared<Image<unsigned char> >(PixelOrganization(kColorSpaceRGB, 3, true),
                                                IntRect(0, 0, kPlaceholderSide, kPlaceholderSide));
    std::memset(placeholder->Data(), 0,
                static_cast<std::size_t>(placeholder->buffer.rowBytes) * kPlaceholderSide);
    picture_ = std::move(placeholder);
    visible_ = false;
    loaded_ = false;
}

void MultipleLayers::ReadImages() {
    std::vector<std::shared_ptr<SingleLayer> > const layers = layers_;
    for (auto const& layer : layers) {
        if (layer->IsVisible())
            layer->ReadImage(LayerPicturePath(baseFolder_, layer->GetFilename()));
    }
}
