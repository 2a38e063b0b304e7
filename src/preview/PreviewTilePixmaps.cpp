/*
 * Turns the tile's part of the photo into pixmaps for the screen. GetUnprocessedPixmap refreshes a
 * stale tile through ReadSource, which chooses the area, reads it from the host into sourceImage
 * and passes it to GetPixmapForDisplay for scaling and colour correction. The working images are
 * members kept between calls and reused while their size stays the same, so whoever takes one must
 * overwrite its old pixels. A null image stands for an empty area and ends as an empty pixmap.
 */
#include <QImage>
#include <memory>

#include "framework/IHostAdapter.h"
#include "imaging/ImageCopying.h"
#include "imaging/NumericHelpers.h"
#include "imaging/ScaleImage.h"
#include "imaging/TaskResult.h"
#include "preview/LiveHost.h"
#include "preview/OnlyOnce.h"
#include "preview/PreviewTile.h"

namespace {

// An RGB copy of a gray image, for the screen.
std::shared_ptr<Image<unsigned char>> GrayAsRGB(Image<unsigned char> const& gray) {
    PixelOrganization const rgb(kColorSpaceRGB, 3, gray.organization.hasAlpha, 1, 1);
    auto out = std::make_shared<Image<unsigned char>>(rgb, gray.Bounds());
    IntRect const b = gray.Bounds();
    // With alphaLast set, alpha is taken from the byte right behind the gray value, otherwise from
    // AlphaIndex; the copy stores it as the fourth byte either way.
    bool const alphaFollows = gray.organization.hasAlpha && gray.organization.alphaLast != 0;
    for (int y = b.top; y < b.bottom; ++y) {
        unsigned char const* in = gray.At(b.left, y);
        unsigned char* o = out->At(b.left, y);
        for (int x = b.left; x < b.right; ++x, in += gray.pixelStep, o += out->pixelStep) {
            int const g = gray.organization.ColorIndex(0);
            o[0] = o[1] = o[2] = in[g];
            if (gray.organization.hasAlpha) {
                o[3] = alphaFollows ? in[g + 1] : in[gray.organization.AlphaIndex()];
            }
        }
    }
    return out;
}

}  // namespace

QPixmap* PreviewTile::GetUnprocessedPixmap() {
    if (!sourceStale) return &sourcePixmap;
    OnlyOnce guard;
    // A call that is not the first gets null and leaves sourceStale set, so a later call still
    // reads the tile.
    if (!guard.IsFirst()) return nullptr;
    ReadSource();
    // Cleared only after ReadSource has returned: if the host read throws, the tile stays stale
    // and the next call tries again.
    sourceStale = false;
    return &sourcePixmap;
}

void PreviewTile::ReadSource() {
    IHostAdapter& host = RequiredLiveHost();
    // The divisor loses its fraction here, so 2.7 counts as 2; from zoom 2 upwards coordinates are
    // taken undivided.
    double const d = zoom >= 2.0 ? 1.0 : static_cast<int>(divisor);
    pixmapRect = renderRect;
    IntRect const layer = host.GetLayerArea();
    QRectF area = renderRect;
    if (previewArea.Width() >= layer.Width() * d || previewArea.Height() >= layer.Height() * d) {
        area = visibleRect;
    }
    // Right and bottom are exclusive, and the added one takes in the pixel the edge falls on: x
    // 100, width 200 and d 4 give 25 to 76, thus columns 25 to 75.
    IntRect sourceArea(RoundHalfUp(area.x() / d), RoundHalfUp(area.y() / d),
                       RoundHalfUp((area.x() + area.width()) / d) + 1,
                       RoundHalfUp((area.y() + area.height()) / d) + 1);
    sourceArea.Intersect(targetArea);
    PixelOrganization const layout = host.GetInputOrganization(nullptr);
    AllocateImageIfNecessary(sourceImage, layout, sourceArea);
    // Counted up before the empty check, so losing the image altogether also counts as a change.
    ++generation;
    if (!sourceImage) {
        // Nothing of the photo is in view: show nothing rather than old pixels.
        sourcePixmap = QPixmap();
        return;
    }
    // The size passed is that of the whole targetArea, while sourceImage's bounds, clipped to it
    // above, mark the part wanted.
    ThrowIfFailed(host.ReadScaledInputPixels(*sourceImage,
                                             Vector2<int>(targetArea.Width(), targetArea.Height()),
                                             IHostAdapter::kHostInterpolatePreview));
    GetPixmapForDisplay(sourceImage, sourcePixmap, pixmapRect);
}

QPixmap* PreviewTile::GetProcessedPixmap() {
    return resultStale ? nullptr : &resultPixmap;
}

// Corrects a copy in correctedImage, so the caller's image keeps its uncorrected pixels. Without
// alpha in the host's layout the correction comes before the scaling, with alpha after it.
void PreviewTile::GetPixmapForDisplay(std::shared_ptr<Image<unsigned char>>& image, QPixmap& pixmap,
                                      QRectF& rect) {
    if (!image) {
        pixmap = QPixmap();
        return;
    }
    IHostAdapter& host = RequiredLiveHost();
    std::shared_ptr<Image<unsigned char>> src = image;
    if (src->organization.colorSpace == kColorSpaceGray) src = GrayAsRGB(*src);
    IntRect r(static_cast<int>(rect.x()), static_cast<int>(rect.y()),
              static_cast<int>(rect.x() + rect.width()),
              static_cast<int>(rect.y() + rect.height()));
    r.Intersect(previewArea);
    AllocateImageIfNecessary(displayImage, src->organization, r);
    if (!displayImage) {
        pixmap = QPixmap();
        return;
    }
    Image<unsigned char>& display = *displayImage;
    int const width = display.Bounds().Width();
    int const height = display.Bounds().Height();
    if (!host.GetInputOrganization(nullptr).hasAlpha) {
        AllocateImageIfNecessary(correctedImage, src->organization, src->Bounds());
        ZkImageUtils::CopyRegion<unsigned char>(*src, *correctedImage, src->Bounds());
        // Corrected at tile resolution, before the enlargement: fewer pixels.
        host.ColorCorrect(correctedImage.get(), nullptr);
        ZkImageUtils::ScaleImage<unsigned char>(display, *correctedImage, targetArea, previewArea,
                                                ZkImageUtils::kInterpolateNearestNeighborShift);
        // QImage wraps the buffer without copying it, so display must outlive picture. The row
        // length is passed because QImage would otherwise assume rows padded to four bytes.
        QImage const picture(reinterpret_cast<uchar const*>(display.Data()), width, height,
                             display.buffer.rowBytes, QImage::Format_RGB888);
        pixmap = QPixmap::fromImage(picture);
        return;
    }
    ZkImageUtils::ScaleImage<unsigned char>(display, *src, targetArea, previewArea,
                                            ZkImageUtils::kInterpolateNearestNeighborShift);
    // The colours are corrected in place and then laid out as the ARGB words
    // the pixmap expects, whatever word order the host writes.
    AllocateImageIfNecessary(correctedImage, display.organization, display.Bounds());
    ZkImageUtils::CopyRegion<unsigned char>(display, *correctedImage, display.Bounds());
    host.ColorCorrect(correctedImage.get(), nullptr);
    auto const words = std::make_unique<unsigned char[]>(std::size_t(width) * height * 4);
    FromRGBAToARGB(*correctedImage, words.get());
    QImage const picture(words.get(), width, height, width * 4, QImage::Format_ARGB32);
    pixmap = QPixmap::fromImage(picture);
}

// Leaves image null for an empty rect, so callers must test it before use.
void PreviewTile::AllocateImageIfNecessary(std::shared_ptr<Image<unsigned char>>& image,
                                           PixelOrganization const& organization,
                                           IntRect const& rect) {
    if (rect.IsEmpty()) {
        image.reset();
        return;
    }
    // An image of the right size is only moved: bounds starting at left 10 are shifted by 20 for a
    // rect starting at 30. The old pixels stay in it.
    if (image && image->Bounds().Width() == rect.Width() &&
        image->Bounds().Height() == rect.Height()) {
        IntRect const& b = image->Bounds();
        image->buffer.bounds.Offset(Vector2<int>(rect.left - b.left, rect.top - b.top));
        return;
    }
    image = std::make_shared<Image<unsigned char>>(organization, rect);
}

// Writes each pixel as blue, green, red, alpha, which a little-endian machine reads as one ARGB
// word: red 10, green 20, blue 30, alpha 40 become the bytes 30, 20, 10, 40, or 0x280A141E. Rows
// follow each other without padding, so output must hold width * height * 4 bytes.
void PreviewTile::FromRGBAToARGB(Image<unsigned char> const& image, unsigned char* output) {
    PixelOrganization const& o = image.organization;
    IntRect const b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        unsigned char const* in = image.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, in += image.pixelStep, output += 4) {
            output[0] = in[o.ColorIndex(2)];
            output[1] = in[o.ColorIndex(1)];
            output[2] = in[o.ColorIndex(0)];
            output[3] = o.hasAlpha ? in[o.AlphaIndex()] : 255;
        }
    }
}
