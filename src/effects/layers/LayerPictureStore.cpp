#include "effects/layers/LayerPictureStore.h"

#include <QDir>

#include "effects/layers/LayerPictureFaultWords.h"
#include "imaging/RenderException.h"
#include "platform/DataFolders.h"
#include "platform/ScratchFile.h"

LayerPictureStore::LayerPictureStore() : LayerPictureStore(DefaultFolder()) {}

LayerPictureStore::LayerPictureStore(QString folder) : pictures(std::move(folder)) {}

QString LayerPictureStore::DefaultFolder() {
    QString const cache = platform::UserCachePath();
    if (cache.isEmpty()) return {};
    return QDir::cleanPath(cache + QLatin1Char('/') + platform::ProductDataSubfolder());
}

void LayerPictureStore::Fail() const {
    throw RenderFailure(LayerPictureStoreFailedText(pictures.Folder(), pictures.ErrorText()));
}

LayerPictureStore::Writer::Writer(LayerPictureStore& store, IntRect const& bounds,
                                  PixelOrganization const& layout, bool byColumns)
    : store(store),
      bounds(bounds),
      layout(layout),
      writer(store.pictures, bounds.Width(), bounds.Height(), layout.totalChannels, byColumns) {
    if (!writer.Opened()) store.Fail();
}

void LayerPictureStore::Writer::Push(unsigned char const* row) {
    if (!writer.Push(row)) store.Fail();
}

LayerPictureStore::Place LayerPictureStore::Writer::Finish() {
    Place place{{}, bounds, layout};
    if (!writer.Finish(place.at)) store.Fail();
    return place;
}

Image<unsigned char> LayerPictureStore::Read(Place const& place, IntRect const& rect) const {
    Image<unsigned char> pixels(place.layout, rect);
    IntRect const& b = place.bounds;
    if (!pictures.Read(place.at, rect.left - b.left, rect.top - b.top, rect.right - b.left,
                       rect.bottom - b.top, pixels.Data(), std::size_t(pixels.buffer.rowBytes))) {
        Fail();
    }
    return pixels;
}
