#include "effects/layers/LayerPictureStore.h"

#include <QDir>
#include <algorithm>
#include <cstring>

#include "effects/layers/LayerPictureFaultWords.h"
#include "imaging/RenderException.h"
#include "platform/DataFolders.h"
#include "platform/ScratchFile.h"

namespace {

// Rows are written a few hundred kilobytes at a time.
constexpr std::size_t kBytesAtOnce = std::size_t{512} << 10;

int StripCount(LayerPictureStore::Place const& place) {
    int const width = place.bounds.Width();
    return (width + place.stripWidth - 1) / place.stripWidth;
}

int StripWidth(LayerPictureStore::Place const& place, int strip) {
    return std::min(place.stripWidth, place.bounds.Width() - strip * place.stripWidth);
}

// Where row y of a strip starts in the file.
qint64 StripRowAt(LayerPictureStore::Place const& place, int strip, int y) {
    qint64 const pixelBytes = place.layout.totalChannels;
    qint64 const height = place.bounds.Height();
    return place.offset + qint64{strip} * place.stripWidth * height * pixelBytes +
           qint64{y - place.bounds.top} * StripWidth(place, strip) * pixelBytes;
}

}  // namespace

LayerPictureStore::LayerPictureStore() : LayerPictureStore(DefaultFolder()) {}

LayerPictureStore::LayerPictureStore(QString folder) : folder(std::move(folder)) {}

LayerPictureStore::~LayerPictureStore() = default;

QString LayerPictureStore::DefaultFolder() {
    QString const cache = platform::UserCachePath();
    if (cache.isEmpty()) return {};
    return QDir::cleanPath(cache + QLatin1Char('/') + platform::ProductDataSubfolder());
}

platform::ScratchFile& LayerPictureStore::File() {
    std::lock_guard const held(opening);
    if (!file) {
        file = std::make_unique<platform::ScratchFile>(folder);
        if (!file->IsOpen()) Fail();
    }
    return *file;
}

void LayerPictureStore::Fail() const {
    QString const reason = file ? file->ErrorText() : QString();
    throw RenderFailure(LayerPictureStoreFailedText(folder, reason));
}

LayerPictureStore::Writer::Writer(LayerPictureStore& store, IntRect const& bounds,
                                  PixelOrganization const& layout, bool byColumns)
    : store(store) {
    place.bounds = bounds;
    place.layout = layout;
    place.stripWidth = byColumns ? std::min(kStripColumns, bounds.Width()) : bounds.Width();
    rowBytes = std::size_t(bounds.Width()) * std::size_t(layout.totalChannels);
    qint64 const bytes = qint64(rowBytes) * bounds.Height();
    place.offset = store.end.fetch_add(bytes);
    rowsAtOnce = int(std::clamp<std::size_t>(kBytesAtOnce / std::max<std::size_t>(rowBytes, 1), 1,
                                             std::size_t(std::max(bounds.Height(), 1))));
    rows.resize(rowBytes * std::size_t(rowsAtOnce));
    store.File();
}

void LayerPictureStore::Writer::Push(unsigned char const* row) {
    std::copy_n(row, rowBytes, rows.data() + rowBytes * std::size_t(rowsHeld));
    if (++rowsHeld == rowsAtOnce) Flush();
}

void LayerPictureStore::Writer::Flush() {
    if (rowsHeld == 0) return;
    platform::ScratchFile& file = store.File();
    int const top = place.bounds.top + rowsWritten;
    std::size_t const pixelBytes = std::size_t(place.layout.totalChannels);
    for (int s = 0; s < StripCount(place); ++s) {
        std::size_t const stripBytes = std::size_t(StripWidth(place, s)) * pixelBytes;
        unsigned char const* data = rows.data();
        if (stripBytes != rowBytes) {
            strip.resize(stripBytes * std::size_t(rowsHeld));
            for (int r = 0; r < rowsHeld; ++r) {
                std::memcpy(strip.data() + stripBytes * std::size_t(r),
                            rows.data() + rowBytes * std::size_t(r) +
                                std::size_t(s) * std::size_t(place.stripWidth) * pixelBytes,
                            stripBytes);
            }
            data = strip.data();
        }
        if (!file.WriteAt(StripRowAt(place, s, top), reinterpret_cast<char const*>(data),
                          qint64(stripBytes) * rowsHeld)) {
            store.Fail();
        }
    }
    rowsWritten += rowsHeld;
    rowsHeld = 0;
}

LayerPictureStore::Place LayerPictureStore::Writer::Finish() {
    Flush();
    rows = {};
    strip = {};
    return place;
}

Image<unsigned char> LayerPictureStore::Read(Place const& place, IntRect const& rect) const {
    Image<unsigned char> pixels(place.layout, rect);
    if (rect.IsEmpty()) return pixels;
    std::size_t const pixelBytes = std::size_t(place.layout.totalChannels);
    std::vector<unsigned char> strip;
    int const first = (rect.left - place.bounds.left) / place.stripWidth;
    int const last = (rect.right - 1 - place.bounds.left) / place.stripWidth;
    for (int s = first; s <= last; ++s) {
        int const stripLeft = place.bounds.left + s * place.stripWidth;
        std::size_t const stripBytes = std::size_t(StripWidth(place, s)) * pixelBytes;
        strip.resize(stripBytes * std::size_t(rect.Height()));
        if (!file || !file->ReadAt(StripRowAt(place, s, rect.top),
                                   reinterpret_cast<char*>(strip.data()), qint64(strip.size()))) {
            Fail();
        }
        int const left = std::max(rect.left, stripLeft);
        int const right = std::min(rect.right, stripLeft + StripWidth(place, s));
        std::size_t const bytes = std::size_t(right - left) * pixelBytes;
        for (int y = rect.top; y < rect.bottom; ++y) {
            std::memcpy(pixels.At(left, y),
                        strip.data() + stripBytes * std::size_t(y - rect.top) +
                            std::size_t(left - stripLeft) * pixelBytes,
                        bytes);
        }
    }
    return pixels;
}
