/*
 * Scales layer pictures onto the render's area row by row as their files are decoded, keeping for
 * each a sliding window of scaled rows instead of the whole picture. For weighs the pictures by
 * their shapes, decides whether to stream at all, and fixes the band height and what each list is
 * charged. After that those plans stay as they are and are read without a lock. The open streams
 * do change: Advance and Close alter them under the exclusive lock, while Provide hands out views
 * of their rows under a shared lock that its caller goes on holding.
 */
#include "effects/layers/LayerPictureStreams.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/MultipleLayers.h"
#include "imaging/ParallelFor.h"
#include "imaging/ScaleRowsAsTheyCome.h"

namespace {

// The scaled rows of every streamed picture over one band take about this
// much together: rows enough for the row groups of every thread where the
// pictures are few or narrow, a few row groups' worth where they are many
// and wide.
constexpr std::size_t kBandBytes = std::size_t{64} << 20;
constexpr int kBandRowsStep = 16;
constexpr int kBandRowsAtMost = 128;

int ChannelsOf(LayerPictureShape const& shape) {
    return (shape.gray ? 1 : 3) + (shape.alpha ? 1 : 0);
}

// The destination rows one source row may complete at most, beyond a band.
int RowsPerSourceRow(IntRect const& destination, QSize const& decoded) {
    // A picture drawn larger than it is decoded completes several rows at once: 300 decoded rows
    // over 1000 give ceil(3.33) + 1 = 5. The max keeps a height of 0 from dividing.
    return int(std::ceil(double(destination.Height()) / std::max(1, decoded.height()))) + 1;
}

// Tells the cache before throwing, so that the file is known damaged by the time the render hears
// of it. As it never returns, callers go on with rows they know are there.
[[noreturn]] void Damaged(LayerPicture const& picture) {
    LayerPictureCache::Shared().Damaged(picture.streamedFrom);
    throw std::runtime_error("A layer picture is damaged past its header.");
}

}  // namespace

// One picture read from its file and scaled onto its destination as its rows
// come, over some columns of it, from some row down: the scaled rows from
// `top` to `made` are kept, from the first row of `storage` on.
struct LayerPictureStreams::Stream {
    std::unique_ptr<LayerPictureRowStream> rows;
    std::optional<ZkImageUtils::SincScaleAsRowsCome<unsigned char>> scale;
    PixelOrganization layout;
    int left = 0;
    int right = 0;
    int top = 0;
    // One past the last row made, in the destination's coordinates like `top`; top <= made holds
    // throughout, and the two equal mean that no row is kept.
    int made = 0;
    std::optional<Image<unsigned char>> storage;

    // Starts reading the picture for the rows of `region` and below.
    void Open(LayerPicture const& picture, IntRect const& region, int bandRows) {
        IntRect const& destination = picture.destination;
        // The decoder is told the size the picture is drawn at and may answer with fewer rows and
        // columns than the file has, so everything below measures the source by the decoder, not
        // by the picture.
        rows =
            OpenLayerPictureRows(picture.streamedFrom, destination.Width(), destination.Height());
        if (!rows) Damaged(picture);
        layout = rows->Layout();
        left = region.left;
        right = region.right;
        top = made = region.top;
        int const extra = RowsPerSourceRow(destination, QSize(rows->Width(), rows->Height()));
        // Room for a band and for what the last source row completes beyond it. Its rows count
        // from 0, since the window slides: row y of the destination lies at y - top.
        storage.emplace(layout, IntRect(left, 0, right, bandRows + extra));
        IntRect const source(0, 0, rows->Width(), rows->Height());
        IntRect const below(left, region.top, right, destination.bottom);
        // The scaler keeps `this` to ask for its rows, so a Stream must stay where it was made;
        // the map holds it by pointer for that. It covers every row down to the destination's
        // bottom, not just this band, so that later bands carry on with it.
        scale.emplace(
            below, [this](int y) { return RowAt(y); }, source, layout.totalChannels, source,
            destination);
        // Source rows above the first the scaler reads are passed over, in the decoder and the
        // scaler alike; were only one to skip, every row after would land in the wrong place.
        int const above = scale->FirstRowRead();
        if (!rows->Skip(above)) Damaged(picture);
        scale->Skip(above);
    }

    // Makes the rows down to region's bottom, letting go of those above its
    // top.
    void Fill(LayerPicture const& picture, IntRect const& region) {
        KeepFrom(region.top);
        // One source row may complete none or several rows, so this may end past region.bottom;
        // the rows beyond stay for the next band. A decoder that runs out before the region is
        // filled counts as damaged.
        while (made < region.bottom) {
            unsigned char const* const row = rows->Next();
            if (!row) Damaged(picture);
            scale->Push(row);
        }
    }

    void KeepFrom(int row) {
        // With top 100, made 140 and row 130, 30 rows are dropped and the 10 left move to the
        // front, top becoming 130. A row above top drops nothing, and one past made drops no more
        // than is there.
        int const dropped = std::clamp(row - top, 0, made - top);
        if (dropped == 0) return;
        auto const rowBytes = std::size_t(storage->buffer.rowBytes);
        unsigned char* const first = storage->Data();
        // The rows kept may overlap where they go, which memcpy does not allow.
        std::memmove(first, first + dropped * rowBytes,
                     std::size_t(made - top - dropped) * rowBytes);
        top += dropped;
    }

    // Where the scaler writes row y, room made for it.
    unsigned char* RowAt(int y) {
        int const index = y - top;
        int const capacity = storage->Bounds().Height();
        // Reached where a region is taller than the band planned for, as when an image is provided
        // out of order. Doubling keeps the copies few; only the rows made so far are carried over,
        // and pointers into the old storage end here.
        if (index >= capacity) {
            Image<unsigned char> larger(layout,
                                        IntRect(left, 0, right, std::max(index + 1, 2 * capacity)));
            auto const rowBytes = std::size_t(storage->buffer.rowBytes);
            std::memcpy(larger.Data(), storage->Data(), std::size_t(made - top) * rowBytes);
            storage.emplace(std::move(larger));
        }
        made = std::max(made, y + 1);
        return storage->At(left, index);
    }

    // The rows kept, as a view.
    Image<unsigned char> Rows() const {
        // Nothing is copied: the view points into storage, which Fill shifts and RowAt may
        // replace, so it holds only until the stream is next advanced.
        return Image<unsigned char>(
            layout, ZkImageBuffer(storage->Data(), storage->buffer.rowBytes,
                                  IntRect(left, top, right, made), 1, layout.totalChannels));
    }
};

LayerPictureStreams::LayerPictureStreams(IntRect const& area) : area(area) {}

LayerPictureStreams::~LayerPictureStreams() = default;

// Works in two passes: the first weighs every visible layer's picture as if held in memory and
// gathers those that can be streamed, the second shares out the band and charges each list. Only
// the second is reached where streaming is needed.
std::shared_ptr<LayerPictureStreams> LayerPictureStreams::For(std::vector<NamedList> const& lists,
                                                              IntRect const& area) {
    if (area.IsEmpty()) return nullptr;
    LayerPictureCache& cache = LayerPictureCache::Shared();
    // Each picture once at each size it is held at, as the layers would
    // share them.
    std::set<std::tuple<QString, int, int, int, int>> counted;
    double heldBytes = 0.0;
    struct First {
        QString path;
        MultipleLayers const* list;
        LayerPictureShape shape;
    };
    std::vector<First> streamed;
    QSet<QString> streamedPaths;
    for (NamedList const& named : lists) {
        // The layers are read from the text into a list of its own, leaving the render's list
        // untouched; only the base folder comes from that one, to resolve relative names.
        MultipleLayers list;
        list.SetValueWithText(named.text);
        list.SetBaseFolder(named.list->GetBaseFolder());
        for (int i = 0; i < list.Count(); ++i) {
            SingleLayer const& layer = *list.GetLayer(i);
            if (!layer.IsVisible() || layer.GetFilename().isEmpty()) continue;
            QString const path = LayerPicturePath(list.GetBaseFolder(), layer.GetFilename());
            std::optional<LayerPictureShape> const shape =
                path.isEmpty() ? std::nullopt : cache.Shape(path);
            if (!shape) continue;
            IntRect const heldAt = LayerPictureCache::HeldFor(*shape, area, layer.MayTurn());
            if (counted.emplace(path, heldAt.left, heldAt.top, heldAt.right, heldAt.bottom)
                    .second) {
                // An empty rectangle means the picture is held at its own size.
                double const pixels = heldAt.IsEmpty()
                                          ? double(shape->width) * double(shape->height)
                                          : double(heldAt.Width()) * double(heldAt.Height());
                heldBytes += pixels * ChannelsOf(*shape);
            }
            // A path drawn both turned and unturned is still streamed, for the layers that do not
            // turn it; Streamed refuses it to the others.
            if (shape->byRows &&
                !LayerPictureTurns(area, shape->width, shape->height, layer.MayTurn()) &&
                !streamedPaths.contains(path)) {
                streamedPaths.insert(path);
                // Keeps the render's list, not the local one, which ends with this turn of the
                // loop: its address is the key the costs are looked up by.
                streamed.push_back({path, named.list, *shape});
            }
        }
    }
    // The weight includes pictures that cannot be streamed, since they take up the same memory.
    if (heldBytes <= double(cache.BytesAtMost()) || streamed.empty()) return nullptr;

    std::shared_ptr<LayerPictureStreams> streams(new LayerPictureStreams(area));
    double rowBytes = 0.0;
    for (First const& first : streamed) rowBytes += double(area.Width()) * ChannelsOf(first.shape);
    // Rounded down to whole steps, then clamped. Fifty pictures of 4 channels over an area 8000
    // wide take 1,600,000 bytes a row: 41 rows fit, which gives 32. The divisor is above 0, as the
    // area is not empty and there is at least one picture.
    int const rows = int(double(kBandBytes) / rowBytes) / kBandRowsStep * kBandRowsStep;
    streams->bandRows = std::clamp(rows, kBandRowsStep, kBandRowsAtMost);
    for (First const& first : streamed) {
        int const channels = ChannelsOf(first.shape);
        QSize const decoded = LayerPictureDecodedSize(first.shape, area.Width(), area.Height());
        std::size_t const band = std::size_t(streams->bandRows + RowsPerSourceRow(area, decoded)) *
                                 std::size_t(area.Width()) * std::size_t(channels);
        Planned& planned = streams->planned[first.list];
        // Decoding work is counted at the file's own size, while the memory below follows the size
        // decoded and the area's width.
        planned.pixels += double(first.shape.width) * double(first.shape.height);
        planned.bytes += LayerPictureRowStream::BytesHeld(decoded.width(), channels) + band +
                         ZkImageUtils::SincScaleAsRowsCome<unsigned char>::BytesAtMost(
                             area.Width(), channels, double(decoded.height()) / area.Height());
        streams->pictures[first.path] = LayerPicture::Streamed(first.path, first.shape, area);
    }
    return streams;
}

// Answers the same object for a path each time; the streams are keyed by its address, which is how
// layers and lists come to share one.
std::shared_ptr<LayerPicture const> LayerPictureStreams::Streamed(QString const& path,
                                                                  bool mayTurn) const {
    auto const found = pictures.find(path);
    if (found == pictures.end()) return nullptr;
    LayerPicture const& picture = *found->second;
    if (LayerPictureTurns(area, picture.width, picture.height, mayTurn)) return nullptr;
    return found->second;
}

// A list whose pictures were all named by earlier lists gets 0, so that summing over the lists
// counts each picture once.
double LayerPictureStreams::PixelsStreamedBy(MultipleLayers const* list) const {
    auto const found = planned.find(list);
    return found == planned.end() ? 0.0 : found->second.pixels;
}

std::size_t LayerPictureStreams::BytesHeldBy(MultipleLayers const* list) const {
    auto const found = planned.find(list);
    return found == planned.end() ? 0 : found->second.bytes;
}

std::vector<std::shared_ptr<LayerPicture const>> LayerPictureStreams::StreamedPictures(
    MultipleLayers const& list) {
    std::vector<std::shared_ptr<LayerPicture const>> streamed;
    for (int i = 0; i < list.Count(); ++i) {
        SingleLayer const& layer = *list.GetLayer(i);
        std::shared_ptr<LayerPicture const> const& picture = layer.GetPicture();
        if (!layer.IsVisible() || !layer.Draws() || !picture->IsStreamed()) continue;
        // Each picture must come once: Advance works on the pictures in parallel, and a second
        // entry would have two threads moving one stream.
        if (std::find(streamed.begin(), streamed.end(), picture) == streamed.end()) {
            streamed.push_back(picture);
        }
    }
    return streamed;
}

bool LayerPictureStreams::Streams(MultipleLayers const& list) {
    return !StreamedPictures(list).empty();
}

void LayerPictureStreams::Advance(MultipleLayers const& list, IntRect const& rows, int threads) {
    // Waits until every lock answered by Provide is let go, since Fill moves the rows their views
    // point to. A thread still holding such a lock must not call this.
    std::unique_lock const writing(lock);
    struct Work {
        LayerPicture const* picture;
        Stream* stream;
        IntRect region;
        bool open;
    };
    // The map is changed here, on one thread; the threads below each touch only their own stream.
    std::vector<Work> work;
    for (std::shared_ptr<LayerPicture const> const& picture : StreamedPictures(list)) {
        IntRect const region = rows.Intersection(picture->destination);
        if (region.IsEmpty()) continue;
        std::unique_ptr<Stream>& stream = streams[picture.get()];
        // Rows above those made, other columns, or rows further down than
        // the next: a pass of its own, read from the top again.
        bool const open = !stream || stream->left != region.left || stream->right != region.right ||
                          region.top < stream->top || region.top > stream->made;
        // A stream only runs forward, so going back means a new one. With rows 64 to 130 kept, a
        // band from 128 carries on and reuses two rows, one from 130 starts with the next row, and
        // one from 63 or 131 opens the file again.
        if (open) stream = std::make_unique<Stream>();
        work.push_back({picture.get(), stream.get(), region, open});
    }
    ParallelFor(int(work.size()), threads, [&](int i) {
        Work const& w = work[std::size_t(i)];
        if (w.open) w.stream->Open(*w.picture, w.region, bandRows);
        w.stream->Fill(*w.picture, w.region);
    });
}

// Frees the decoders and the rows kept; the next Advance over these pictures begins at the top of
// their files.
void LayerPictureStreams::Close(MultipleLayers const& list) {
    std::unique_lock const writing(lock);
    for (std::shared_ptr<LayerPicture const> const& picture : StreamedPictures(list)) {
        streams.erase(picture.get());
    }
}

// To be called with the lock held, shared at least. Unlike Advance, it accepts part of a stream's
// columns: rows 0 to 128 over columns 0 to 4000 serve a piece of columns 1000 to 2000 and rows 64
// to 96.
bool LayerPictureStreams::Ready(MultipleLayers const& list, IntRect const& bounds) const {
    for (std::shared_ptr<LayerPicture const> const& picture : StreamedPictures(list)) {
        IntRect const region = bounds.Intersection(picture->destination);
        if (region.IsEmpty()) continue;
        auto const found = streams.find(picture.get());
        if (found == streams.end()) return false;
        Stream const& stream = *found->second;
        if (region.left < stream.left || region.right > stream.right || region.top < stream.top ||
            region.bottom > stream.made) {
            return false;
        }
    }
    return true;
}

std::shared_lock<std::shared_mutex> LayerPictureStreams::Provide(MultipleLayers const& list,
                                                                 Image<float> const& image,
                                                                 ScaledLayerPictures& scaled,
                                                                 int threads) {
    IntRect const bounds = image.Bounds();
    std::shared_lock reading(lock);
    if (!Ready(list, bounds)) {
        // The shared lock cannot be raised to the exclusive one Advance takes, and keeping it
        // would make Advance wait for ever.
        reading.unlock();
        Advance(list, bounds, threads);
        reading.lock();
    }
    // A picture all of whose pixels are gray is held gray, which a gray
    // image takes as it is, not by its luminance.
    bool const grayImage = image.organization.colorChannels == 1;
    for (std::shared_ptr<LayerPicture const> const& picture : StreamedPictures(list)) {
        auto const found = streams.find(picture.get());
        // A picture lying wholly outside the image may have no stream, as Advance opens none for
        // it.
        if (found == streams.end()) continue;
        Image<unsigned char> rows = found->second->Rows();
        // AllGray comes last in the test because its first answer costs a decoding of the file.
        if (grayImage && rows.organization.colorChannels >= 3 && AllGray(*picture)) {
            // Cut to the image first, so that rows kept beyond it are not converted.
            scaled.Provide(picture,
                           GrayOf(Image<unsigned char>(rows, bounds.Intersection(rows.Bounds()))));
        } else {
            scaled.Provide(picture, std::move(rows));
        }
    }
    // The views handed over point into the streams' storage, so the lock goes to the caller rather
    // than ending here.
    return reading;
}

// Reads through a decoder of its own, leaving the stream where it is, and stops at the first row
// with color.
bool LayerPictureStreams::AllGray(LayerPicture const& picture) {
    // Held through the decoding, so that threads asking for the same picture wait for one answer
    // instead of each decoding it. It is apart from the streams' lock, which callers here hold
    // shared.
    std::lock_guard const held(grayLock);
    auto const known = gray.find(picture.streamedFrom);
    if (known != gray.end()) return known->second;
    IntRect const& destination = picture.destination;
    std::unique_ptr<LayerPictureRowStream> const rows =
        OpenLayerPictureRows(picture.streamedFrom, destination.Width(), destination.Height());
    bool every = rows != nullptr;
    for (int y = 0; every && y < rows->Height(); ++y) {
        unsigned char const* const row = rows->Next();
        every =
            row && EveryPixelGray(Image<unsigned char>(
                       rows->Layout(), ZkImageBuffer(const_cast<unsigned char*>(row),
                                                     rows->Width() * rows->Layout().totalChannels,
                                                     IntRect(0, 0, rows->Width(), 1), 1,
                                                     rows->Layout().totalChannels)));
    }
    // A file that would not open, or broke off, is remembered as not gray, and its rows are then
    // provided as they are.
    gray[picture.streamedFrom] = every;
    return every;
}
