#include "effects/layers/LayerPictureCache.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>

#include "imaging/ScaleRowsAsTheyCome.h"

namespace {

// A run meets few pictures; a flood of names is not remembered for ever.
constexpr std::size_t kShapesAtMost = 1024;

// Whether every pixel of an RGB row has equal colour samples.
bool GrayRow(unsigned char const* row, int width, PixelOrganization const& layout) {
    if (layout.colorChannels < 3) return false;
    for (int x = 0; x < width; ++x, row += layout.totalChannels) {
        if (row[0] != row[1] || row[0] != row[2]) return false;
    }
    return true;
}

}  // namespace

LayerPictureCache& LayerPictureCache::Shared() {
    static LayerPictureCache cache;
    return cache;
}

LayerPictureCache::Stamp LayerPictureCache::StampOf(QString const& path) {
    std::filesystem::path const file(QFile::encodeName(path).toStdString());
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {};
    auto const size = std::filesystem::file_size(file, error);
    if (error) return {};
    auto const written = std::filesystem::last_write_time(file, error);
    if (error) return {};
    return {qint64(size),
            qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch())
                       .count())};
}

std::optional<LayerPictureShape> LayerPictureCache::Shape(QString const& path) {
    return ShapeAt(path, StampOf(path));
}

std::optional<LayerPictureShape> LayerPictureCache::ShapeAt(QString const& path,
                                                            Stamp const& stamp) {
    if (stamp.size < 0) return {};
    {
        std::lock_guard const held(lock);
        for (KnownShape const& known : shapes) {
            if (known.path == path && known.stamp == stamp) return known.shape;
        }
    }
    std::optional<LayerPictureShape> const shape = LayerPictureShapeOf(path);
    std::lock_guard const held(lock);
    if (shapes.size() >= kShapesAtMost) shapes.clear();
    std::erase_if(shapes, [&](KnownShape const& known) { return known.path == path; });
    shapes.push_back({path, stamp, shape});
    return shape;
}

void LayerPictureCache::Damaged(QString const& path) {
    Stamp const stamp = StampOf(path);
    std::lock_guard const held(lock);
    std::erase_if(shapes, [&](KnownShape const& known) { return known.path == path; });
    shapes.push_back({path, stamp, std::nullopt});
}

IntRect LayerPictureCache::HeldFor(LayerPictureShape const& shape, IntRect const& area,
                                   bool mayTurn) {
    if (area.IsEmpty()) return {};
    IntRect const destination = LayerPictureDestination(area, shape.width, shape.height, mayTurn);
    double const drawn = double(destination.Width()) * double(destination.Height());
    // A picture drawn larger than it is costs less held at its own size.
    return drawn <= double(shape.width) * double(shape.height) ? destination : IntRect();
}

std::shared_ptr<LayerPicture const> LayerPictureCache::Get(QString const& path, IntRect const& area,
                                                           bool mayTurn,
                                                           RowsDecoded const& rowsDecoded) {
    Stamp const stamp = StampOf(path);
    std::optional<LayerPictureShape> const shape = ShapeAt(path, stamp);
    if (!shape) return nullptr;
    IntRect const destination = HeldFor(*shape, area, mayTurn);
    {
        std::lock_guard const held(lock);
        for (Entry& entry : entries) {
            if (entry.path == path && entry.stamp == stamp && entry.destination == destination) {
                entry.used = ++clock;
                return entry.picture;
            }
        }
    }
    std::shared_ptr<LayerPicture const> picture = Decode(path, *shape, destination, rowsDecoded);
    if (picture) Keep({path, stamp, destination, picture, 0});
    return picture;
}

double LayerPictureCache::PixelsToDecode(QString const& path, IntRect const& area, bool mayTurn) {
    Stamp const stamp = StampOf(path);
    std::optional<LayerPictureShape> const shape = ShapeAt(path, stamp);
    if (!shape) return 0.0;
    IntRect const destination = HeldFor(*shape, area, mayTurn);
    std::lock_guard const held(lock);
    for (Entry const& entry : entries) {
        if (entry.path == path && entry.stamp == stamp && entry.destination == destination) {
            return 0.0;
        }
    }
    return double(shape->width) * double(shape->height);
}

std::shared_ptr<LayerPicture const> LayerPictureCache::Decode(QString const& path,
                                                              LayerPictureShape const& shape,
                                                              IntRect const& destination,
                                                              RowsDecoded const& rowsDecoded) {
    ++decodes;
    std::optional<Image<unsigned char>> pixels;
    std::optional<ZkImageUtils::SincScaleAsRowsCome<unsigned char>> scale;
    PixelOrganization layout;
    int width = 0;
    int height = 0;
    int done = 0;
    bool gray = true;
    auto const start = [&](int w, int h, PixelOrganization const& rowsLayout) {
        width = w;
        height = h;
        layout = rowsLayout;
        if (destination.IsEmpty()) {
            pixels.emplace(layout, IntRect(0, 0, w, h));
            return;
        }
        IntRect const source(0, 0, w, h);
        pixels.emplace(layout, destination);
        scale.emplace(*pixels, source, layout.totalChannels, source, destination);
    };
    auto const row = [&](unsigned char const* samples) {
        gray = gray && GrayRow(samples, width, layout);
        if (scale) {
            scale->Push(samples);
        } else {
            std::copy_n(samples, std::size_t(width) * layout.totalChannels, pixels->At(0, done));
        }
        ++done;
        if (rowsDecoded) rowsDecoded(double(shape.width) * double(shape.height) / height);
    };
    int const atLeastWidth = destination.IsEmpty() ? INT_MAX : destination.Width();
    int const atLeastHeight = destination.IsEmpty() ? INT_MAX : destination.Height();
    if (!DecodeLayerPictureRows(path, atLeastWidth, atLeastHeight, {start, row}) || !pixels) {
        return nullptr;
    }
    scale.reset();
    // A picture whose pixels are all gray is held as Qt tells it: gray.
    auto picture = std::make_shared<LayerPicture>();
    picture->pixels =
        std::make_shared<Image<unsigned char> const>(gray ? GrayOf(*pixels) : std::move(*pixels));
    picture->width = shape.width;
    picture->height = shape.height;
    picture->destination = destination;
    return picture;
}

void LayerPictureCache::Keep(Entry entry) {
    std::lock_guard const held(lock);
    entry.used = ++clock;
    entries.push_back(std::move(entry));
    std::size_t bytes = 0;
    for (Entry const& kept : entries) bytes += kept.picture->Bytes();
    while (bytes > BytesAtMost() && !entries.empty()) {
        auto const oldest =
            std::min_element(entries.begin(), entries.end(),
                             [](Entry const& a, Entry const& b) { return a.used < b.used; });
        bytes -= oldest->picture->Bytes();
        entries.erase(oldest);
    }
}

std::size_t LayerPictureCache::Bytes() const {
    std::lock_guard const held(lock);
    std::size_t bytes = 0;
    for (Entry const& entry : entries) bytes += entry.picture->Bytes();
    return bytes;
}

void LayerPictureCache::Clear() {
    std::lock_guard const held(lock);
    entries.clear();
    shapes.clear();
}
