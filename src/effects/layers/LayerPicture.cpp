/*
 * Works out how much of a layer's picture is held and how it reaches the area it is drawn over.
 * The area becomes a destination, turned where the orientations differ; the destination gives the
 * held bounds, and the same comparison of lengths decides between one scale and two passes. The
 * picture's own methods answer from its pixels, its plan or its place in the store.
 */
#include "effects/layers/LayerPicture.h"

#include "imaging/LayerPictureRows.h"
#include "imaging/ZkImageBuffer.h"

// The destination stays empty, so HeldBounds starts at 0, 0 and the image is expected to start
// there too. It must not be null.
std::shared_ptr<LayerPicture const> LayerPicture::Whole(
    std::shared_ptr<Image<unsigned char> const> pixels) {
    auto picture = std::make_shared<LayerPicture>();
    IntRect const bounds = pixels->Bounds();
    picture->width = bounds.Width();
    picture->height = bounds.Height();
    picture->pixels = std::move(pixels);
    return picture;
}

IntRect LayerPicture::HeldBounds() const {
    return LayerPictureHeldBounds(width, height, destination);
}

PixelOrganization LayerPicture::Layout() const {
    if (pixels) return pixels->organization;
    if (!gray) return place.layout;
    return PixelOrganization(kColorSpaceGray, 1, place.layout.hasAlpha);
}

std::size_t LayerPicture::Bytes() const {
    // A picture planned for the store counts nothing here.
    if (plan) return plan->held ? plan->bytes : 0;
    if (!pixels) return 0;
    return LayerPictureHeldBytes(pixels->Bounds(), pixels->pixelStep);
}

Image<unsigned char> LayerPicture::Pixels(IntRect const& rect) const {
    if (pixels) return Image<unsigned char>(*pixels, rect);
    Image<unsigned char> read = store->Read(place, rect);
    return gray ? GrayOf(read) : std::move(read);
}

bool LayerPictureTurns(IntRect const& area, int width, int height, bool mayTurn) {
    if (!mayTurn || area.IsEmpty() || width <= 0 || height <= 0) return false;
    float const u = float(area.Width()) / float(area.Height());
    float const v = float(width) / float(height);
    // An area of 300 by 200 (1.5) turns a picture of 200 by 300 (0.67); a ratio of exactly 1 on
    // either side fails both tests.
    return (u > 1.0f && v < 1.0f) || (u < 1.0f && v > 1.0f);
}

IntRect LayerPictureDestination(IntRect const& area, int width, int height, bool mayTurn) {
    if (!LayerPictureTurns(area, width, height, mayTurn)) return area;
    return IntRect(area.top, area.left, area.bottom, area.right);
}

IntRect LayerPictureHeldBounds(int width, int height, IntRect const& destination) {
    if (destination.IsEmpty()) return IntRect(0, 0, width, height);
    bool const across = width >= destination.Width();
    bool const down = height >= destination.Height();
    // A picture of 4000 by 100 for the destination 50, 60, 850, 660 covers 50, 0, 850, 100: scaled
    // across, its own rows down.
    return IntRect(across ? destination.left : 0, down ? destination.top : 0,
                   across ? destination.right : width, down ? destination.bottom : height);
}

std::size_t LayerPictureHeldBytes(IntRect const& bounds, int channels) {
    if (bounds.IsEmpty() || channels <= 0) return 0;
    return ZkImageBuffer::MappedBytes(bounds, 1, channels);
}

LayerPicturePasses LayerPicturePassesFor(int width, int height, IntRect const& destination) {
    using ZkImageUtils::SincPass;
    if (destination.IsEmpty()) return {};
    bool const across = width >= destination.Width();
    bool const down = height >= destination.Height();
    // Held over the destination, or at its own size both ways: one pass,
    // the whole scale.
    if (across == down) return {};
    IntRect const own(0, 0, width, height);
    // Such a picture is scaled horizontally as it is decoded and vertically as it is drawn.
    SincPass::Direction const decoded = across ? SincPass::kHorizontal : SincPass::kVertical;
    SincPass::Direction const drawn = across ? SincPass::kVertical : SincPass::kHorizontal;
    return {{decoded, own, destination}, {drawn, own, destination}};
}
