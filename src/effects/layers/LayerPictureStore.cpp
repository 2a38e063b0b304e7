#include "effects/layers/LayerPictureStore.h"

#include <QDir>

#include "effects/layers/LayerPictureFaultWords.h"
#include "imaging/RenderException.h"
#include "platform/DataFolders.h"
#include "platform/ScratchFile.h"

LayerPictureStore::LayerPictureStore() : LayerPictureStore(DefaultFolder()) {}

LayerPictureStore::LayerPictureStore(QString folder) : folder(std::move(folder)) {}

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
    store.bytes += qint64(bounds.Width()) * bounds.Height() * layout.totalChannels;
}

void LayerPictureStore::Writer::Push(unsigned char const* row) {
    if (!writer.Push(row)) store.Fail(*file);
}

LayerPictureStore::Place LayerPictureStore::Writer::Finish() {
    Place place{file, {}, bounds, layout};
    if (!writer.Finish(place.at)) store.Fail(*file);
    return place;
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
    return std::nullopt;
}

QString LayerPictureStore::CannotWrite() const {
    platform::ScratchFile const probe(folder);
    return probe.IsOpen() ? QString() : probe.ErrorText();
}
