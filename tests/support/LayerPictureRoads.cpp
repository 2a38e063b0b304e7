/*
 * Takes one picture file along several ways of decoding, storing and drawing it and returns the
 * first disagreement as a sentence. The header is checked first, then a plain full decode against
 * one with a scratch file, and then six destinations, each held in memory, held through a store
 * and compared with a picture scaled in one go. An empty string means that nothing disagreed,
 * which also covers files too large to read here and pictures that neither full decode can open.
 */
#include "support/LayerPictureRoads.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureDecoding.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/SingleLayer.h"
#include "host/LayerPictureFile.h"
#include "imaging/ScaleImage.h"
#include "platform/ScratchFile.h"

namespace velmo::test {

namespace {

bool SameSamples(Image<unsigned char> const& a, Image<unsigned char> const& b) {
    // Equal bounds make the row reads from b below valid. Only the pixels of each row are
    // compared, so rows may lie at different distances in memory.
    if (!(a.Bounds() == b.Bounds()) || a.pixelStep != b.pixelStep ||
        a.organization.colorChannels != b.organization.colorChannels) {
        return false;
    }
    IntRect const bounds = a.Bounds();
    std::size_t const bytes = std::size_t(bounds.Width()) * std::size_t(a.pixelStep);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        if (!std::equal(a.At(bounds.left, y), a.At(bounds.left, y) + bytes, b.At(bounds.left, y))) {
            return false;
        }
    }
    return true;
}

// Two pictures of the same bounds and layout whose samples differ by a step
// at most.
bool WithinOneStep(Image<unsigned char> const& a, Image<unsigned char> const& b) {
    // Unlike SameSamples, this does not compare the number of colour channels.
    if (!(a.Bounds() == b.Bounds()) || a.pixelStep != b.pixelStep) return false;
    IntRect const bounds = a.Bounds();
    std::size_t const bytes = std::size_t(bounds.Width()) * std::size_t(a.pixelStep);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        unsigned char const* p = a.At(bounds.left, y);
        unsigned char const* q = b.At(bounds.left, y);
        for (std::size_t i = 0; i < bytes; ++i) {
            if (std::abs(int(p[i]) - int(q[i])) > 1) return false;
        }
    }
    return true;
}

// The picture held gray where every pixel is, as a layer holds it.
Image<unsigned char> AsHeld(Image<unsigned char> picture) {
    // SameSamples rejects a differing pixelStep, so the reference has to turn gray wherever the
    // layer's picture does.
    return EveryPixelGray(picture) ? GrayOf(picture) : std::move(picture);
}

}  // namespace

std::string LayerPictureRoadsDisagree(QString const& path, QString const& scratch,
                                      qint64 pixelsRead) {
    LayerPictureHeader const header = ReadLayerPictureHeader(path);
    if (header.verdict != LayerPictureHeaderOf(path).verdict) {
        return "the installed decoder reads another header";
    }
    LayerPictureShape const& shape = header.shape;
    if (!header.IsPicture()) {
        // A file refused by its header must fail to decode too, even at one pixel by one with
        // handlers that do nothing.
        return DecodeLayerPicture(
                   path, 1, 1,
                   {[](int, int, PixelOrganization const&) {}, [](unsigned char const*) {}, {}, {}})
                   ? "a file that is no picture by its header decodes"
                   : "";
    }
    // Widened before multiplying, as 65536 x 65536 would overflow an int. With pixelsRead at
    // 1,000,000, a 1200 x 900 picture is passed over, and so is one whose wholeBytes exceed
    // 8,000,000.
    if (qint64{shape.width} * shape.height > pixelsRead ||
        shape.wholeBytes > std::size_t(pixelsRead) * 8) {
        return "";
    }
    // INT_MAX both ways asks for the picture unreduced; the check against the header's size below
    // relies on that.
    std::optional<Image<unsigned char>> const own = DecodeLayerPictureImage(path, INT_MAX, INT_MAX);
    platform::ScratchFile file(scratch);
    std::optional<Image<unsigned char>> const aside =
        DecodeLayerPictureImage(path, INT_MAX, INT_MAX, &file);
    // Failing both ways counts as agreement, so a damaged picture ends the comparison here.
    if (own.has_value() != aside.has_value()) return "kept aside, it decodes otherwise";
    if (!own) return "";
    if (!SameSamples(*own, *aside)) return "kept aside, its rows differ";
    if (!(own->Bounds() == IntRect(0, 0, shape.width, shape.height))) {
        return "its rows are not the size its header says";
    }
    // One store serves all the destinations, so later ones meet whatever earlier ones left in it.
    auto const store = std::make_shared<LayerPictureStore>(scratch);
    int const w = shape.width;
    int const h = shape.height;
    // For a 90 x 50 picture these are no destination, 90 x 50, 45 x 25, 30 x 51 placed at (3, 1),
    // 181 x 10 and 10 x 1. Rounding up and the max calls keep each side at least 1 for tiny
    // pictures.
    for (IntRect const destination :
         {IntRect(), IntRect(0, 0, w, h), IntRect(0, 0, (w + 1) / 2, (h + 1) / 2),
          IntRect(3, 1, 3 + (w + 2) / 3, 2 + h), IntRect(0, 0, 2 * w + 1, std::max(1, h / 5)),
          IntRect(0, 0, std::max(1, w / 9), 1)}) {
        // The size it is decoded at for the destination, as its decoder
        // reduces it.
        QSize const decoded =
            destination.IsEmpty()
                ? QSize(w, h)
                : LayerPictureDecodedSize(shape, destination.Width(), destination.Height());
        std::optional<Image<unsigned char>> const reduced =
            destination.IsEmpty()
                ? std::nullopt
                : DecodeLayerPictureImage(path, destination.Width(), destination.Height());
        if (!destination.IsEmpty()) {
            if (!reduced) return "drawn smaller, it does not decode";
            if (!(reduced->Bounds() == IntRect(0, 0, decoded.width(), decoded.height()))) {
                return "drawn smaller, its rows are not the size it is reduced to";
            }
        }
        auto const held = DecodeDrawnPicture(path, shape, destination, {}, {});
        // The width's parity sets the flag, so that both values get used: at w = 90 the widths 45
        // and 181 turn it on, while 90, 30 and 10 leave it off.
        auto const stored =
            DecodeDrawnPicture(path, shape, destination, {store, destination.Width() % 2 == 1}, {});
        if (!held || !stored) return "as a layer holds it, it does not decode";
        IntRect const bounds = held->HeldBounds();
        if (!SameSamples(held->Pixels(bounds), stored->Pixels(bounds))) {
            return "stored, it differs from the picture held";
        }
        Image<unsigned char> const whole =
            AsHeld(destination.IsEmpty() ? own->Copy() : reduced->Copy());
        // Without a destination nothing is scaled, so the held picture must equal the full decode
        // exactly.
        if (destination.IsEmpty()) {
            if (!SameSamples(held->Pixels(bounds), whole)) return "held, it differs from its rows";
            continue;
        }
        // Laid out on the destination itself, offset included, because the comparisons below also
        // check bounds. The source is the reduced decode rather than the full one, since that is
        // what the layer's picture is scaled from.
        Image<unsigned char> scaled(whole.organization, destination);
        ZkImageUtils::ScaleImage(scaled, whole, whole.Bounds(), destination,
                                 ZkImageUtils::kInterpolateSinc);
        if (held->DrawnAsHeld()) {
            if (!SameSamples(held->Pixels(bounds), scaled)) {
                return "scaled as its rows come, it differs from the picture scaled whole";
            }
            continue;
        }
        // Longer than the destination one way only, it is scaled the other
        // way as it is drawn: within one step of the whole scale.
        ScaledLayerPictures copies;
        Image<unsigned char> const* const fromHeld = copies.Get(held, destination, destination);
        Image<unsigned char> const* const fromStore = copies.Get(stored, destination, destination);
        if (!fromHeld || !fromStore) return "held shorter one way, it is not drawn";
        // Held and stored must still draw identically; the one-step tolerance applies only against
        // the picture scaled whole.
        if (!SameSamples(*fromHeld, *fromStore)) {
            return "held shorter one way and stored, it draws otherwise than held";
        }
        if (!WithinOneStep(*fromHeld, scaled)) {
            return "held shorter one way, it draws further than a step from the picture "
                   "scaled whole";
        }
    }
    return "";
}

}  // namespace velmo::test
