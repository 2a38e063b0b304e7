#include "effects/layers/LayerPictureDecoding.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "imaging/ScaleRowsAsTheyCome.h"

namespace {

// Where the rows of the picture held or stored go: a held image, or a
// store's writer fed a row at a time.
class RowsOut {
public:
    RowsOut(LayerPictureTarget const& target, IntRect const& bounds,
            PixelOrganization const& layout) {
        if (target.store) {
            writer.emplace(*target.store, bounds, layout, target.byColumns);
            row.resize(std::size_t(bounds.Width()) * std::size_t(layout.totalChannels));
        } else {
            held.emplace(layout, bounds);
        }
    }

    // Where row y is written; a stored row goes to the store once the next
    // is asked for, or at the end.
    unsigned char* At(int y) {
        if (held) return held->At(held->Bounds().left, y);
        if (pending) writer->Push(row.data());
        pending = true;
        return row.data();
    }

    std::shared_ptr<LayerPicture> Finish(std::shared_ptr<LayerPictureStore> const& store,
                                         bool gray) {
        auto picture = std::make_shared<LayerPicture>();
        if (held) {
            picture->pixels = std::make_shared<Image<unsigned char> const>(gray ? GrayOf(*held)
                                                                                : std::move(*held));
        } else {
            if (pending) writer->Push(row.data());
            picture->place = writer->Finish();
            picture->store = store;
            picture->gray = gray;
        }
        return picture;
    }

private:
    std::optional<Image<unsigned char>> held;
    std::optional<LayerPictureStore::Writer> writer;
    std::vector<unsigned char> row;
    bool pending = false;
};

// The file gives a picture of another size than its header did when it was
// looked at: it was written since.
struct OtherSizeThanItsHeader {};

}  // namespace

std::shared_ptr<LayerPicture const> DecodeDrawnPicture(
    QString const& path, LayerPictureShape const& shape, IntRect const& destination,
    LayerPictureTarget const& target, std::function<void(double pixels)> const& pixelsDecoded) {
    LayerPictureCache::Shared().CountDecode();
    double const pixels = double(shape.width) * double(shape.height);
    std::optional<RowsOut> out;
    std::optional<ZkImageUtils::SincScaleAsRowsCome<unsigned char>> scale;
    PixelOrganization layout;
    int width = 0;
    int height = 0;
    int done = 0;
    bool gray = true;
    // A picture of several scans reads them before its first row: the
    // scans stand for half of its pixels, its rows for the other half.
    double scanned = 0.0;
    double rowShare = pixels;
    LayerPictureRows rows;
    rows.aside = target.aside;
    rows.header = &shape;
    rows.scans = [&](double read) {
        double const now = read * pixels / 2.0;
        if (pixelsDecoded && now > scanned) pixelsDecoded(now - scanned);
        scanned = std::max(scanned, now);
        rowShare = pixels / 2.0;
    };
    int const atLeastWidth = destination.IsEmpty() ? INT_MAX : destination.Width();
    int const atLeastHeight = destination.IsEmpty() ? INT_MAX : destination.Height();
    // Longer than its destination one way only, it is scaled that way alone
    // (its decoder cannot reduce it then), and the other way as it is drawn.
    IntRect const held = LayerPictureHeldBounds(shape.width, shape.height, destination);
    ZkImageUtils::SincPass const pass =
        LayerPicturePassesFor(shape.width, shape.height, destination).decoded;
    rows.start = [&](int w, int h, PixelOrganization const& rowsLayout) {
        // Layers draw the picture, and count its memory, by its header.
        if (QSize(w, h) != LayerPictureDecodedSize(shape, atLeastWidth, atLeastHeight)) {
            throw OtherSizeThanItsHeader();
        }
        width = w;
        height = h;
        layout = rowsLayout;
        IntRect const source(0, 0, w, h);
        IntRect const bounds = destination.IsEmpty() ? source : held;
        out.emplace(target, bounds, layout);
        // Onto itself the scale gives every sample as it is
        // (SincScaleAsRowsCome): the rows are taken as they come.
        if (bounds != source) {
            scale.emplace(
                bounds, [&](int y) { return out->At(y); }, source, layout.totalChannels, source,
                bounds, pass);
        }
    };
    rows.row = [&](unsigned char const* samples) {
        gray = gray && EveryPixelGray(samples, width, layout);
        if (scale) {
            scale->Push(samples);
        } else {
            std::copy_n(samples, std::size_t(width) * layout.totalChannels, out->At(done));
        }
        ++done;
        if (pixelsDecoded) pixelsDecoded(rowShare / height);
    };
    try {
        if (!DecodeLayerPictureRows(path, atLeastWidth, atLeastHeight, rows) || !out ||
            done != height) {
            return nullptr;
        }
    } catch (OtherSizeThanItsHeader const&) {
        return nullptr;
    }
    scale.reset();
    std::shared_ptr<LayerPicture> picture = out->Finish(target.store, gray);
    picture->width = shape.width;
    picture->height = shape.height;
    picture->destination = destination;
    return picture;
}
