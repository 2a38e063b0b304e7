/*
 * Makes small 8-bit copies of photos and renders a filter over them. ReadScaledCopy loads a file
 * and passes its pixels to MakeScaledCopy, which gets the target rectangle from ThumbnailArea;
 * HoldsCopyForSize repeats that calculation to tell whether a stored copy still fits.
 * RenderThumbnail then works from the copy, areas, masks and seed held in the queue entry.
 * Failures while reading or fitting come back as an outcome, whereas MakePlaceholder throws.
 */
#include "dialog/BatchThumbnails.h"

#include <new>

#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/ZkProcess.h"
#include "host/DecodeRules.h"
#include "host/ImageIO.h"
#include "host/ImageIOException.h"
#include "imaging/ImageConversion.h"
#include "imaging/ScaleImage.h"

namespace BatchThumbnails {

Placeholder MakePlaceholder(QImage const& picture, int itemSize) {
    Placeholder placeholder;
    placeholder.pixels =
        picture.scaled(itemSize, itemSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    // Qt reports a failed allocation as a null image. A null picture or an item size of 0 also
    // gives one, so those end here too. The check has to come before bits() is wrapped below.
    if (placeholder.pixels.isNull()) throw std::bad_alloc();
    ZkImageBuffer const view(placeholder.pixels.bits(), placeholder.pixels.bytesPerLine(),
                             IntRect(0, 0, placeholder.pixels.width(), placeholder.pixels.height()),
                             1, 4);
    placeholder.image = std::make_shared<Image<unsigned char>>(
        PixelOrganization(kColorSpaceRGB, 3, true, 1, 0), view);
    return placeholder;
}

// Making a copy and checking it later both go through this call, so equal bounds and item size
// give equal areas. Changing the factors can make copies already held fail HoldsCopyForSize.
void ThumbnailArea(IntRect const& photoBounds, int itemSize, IntRect& area, double& scale) {
    MultipleThumbnailsWidget::ComputeBestFittingThumbnailArea(
        photoBounds, 0.9, 0.9, Vector2<int>(itemSize, itemSize), area, scale);
}

bool HoldsCopyForSize(ImageInQueue const& entry, int itemSize) {
    if (!entry.thumbnailImage || entry.layerArea.IsEmpty()) return false;
    IntRect area;
    double scale = 0;
    ThumbnailArea(entry.layerArea, itemSize, area, scale);
    // Only the bounds are compared, so two item sizes that yield the same area share a copy.
    // layerArea stands in for the photo bounds the copy was fitted from.
    return entry.thumbnailImage->Bounds() == area;
}

ScaledCopy MakeScaledCopy(ZkImageBuffer const& photo, PixelOrganization const& organization,
                          int itemSize) {
    // The outcome starts as kUnreadable, so the early returns below report that without setting
    // it.
    ScaledCopy copy;
    try {
        copy.photoBounds = photo.bounds;
        copy.organization = organization;
        std::shared_ptr<Image<unsigned char>> converted;
        if (photo.channelBytes == 1) {
            converted = std::make_shared<Image<unsigned char>>(organization, photo);
        } else if (photo.channelBytes == 2) {
            // The 16-bit path holds a full-size 8-bit image beside the wide one before scaling, so
            // its memory need grows with the photo and not with the thumbnail.
            Image<unsigned short> const wide(organization, photo);
            converted = std::make_shared<Image<unsigned char>>(organization, photo.bounds);
            ZkImageUtils::CopyRegionToByte<unsigned short>(wide, *converted);
        } else {
            return copy;
        }
        IntRect area;
        ThumbnailArea(photo.bounds, itemSize, area, copy.scale);
        if (area.IsEmpty()) return copy;
        copy.image = std::make_shared<Image<unsigned char>>(organization, area);
        ZkImageUtils::ScaleImage<unsigned char>(*copy.image, *converted, photo.bounds, area,
                                                ZkImageUtils::kInterpolateSinc);
        copy.outcome = ScaledCopy::Outcome::kDone;
    } catch (std::bad_alloc const&) {
        // Starting afresh drops whatever was half made, so a failed copy never carries an image.
        copy = ScaledCopy();
        copy.outcome = ScaledCopy::Outcome::kOutOfMemory;
    } catch (...) {
        copy = ScaledCopy();
    }
    return copy;
}

ScaledCopy ReadScaledCopy(QString const& path, int itemSize) {
    try {
        ImageIO reader;
        // Fitting a 16-bit photo makes an 8-bit copy of it first: the room
        // told is the room the thumbnail is made in.
        reader.ReadImage(path, &EightBitCopyBytes);
        // This refers to the reader's own buffer, so the reader must outlive the call to
        // MakeScaledCopy.
        ZkImageBuffer const& pixels = *reader.InputBuffer();
        // Photos come as RGB, with alpha last when they carry it.
        PixelOrganization const organization(kColorSpaceRGB, 3, pixels.channels == 4, 1, 1);
        return MakeScaledCopy(pixels, organization, itemSize);
    } catch (PhotoRefusedException const& refused) {
        ScaledCopy copy;
        copy.outcome = ScaledCopy::Outcome::kOutOfMemory;
        // Both memory failures share one outcome, but only a refusal fills in the text.
        copy.refusal = refused.why;
        return copy;
    } catch (std::bad_alloc const&) {
        ScaledCopy copy;
        copy.outcome = ScaledCopy::Outcome::kOutOfMemory;
        return copy;
    } catch (...) {
        return ScaledCopy();
    }
}

ZkResult RenderThumbnail(ImageInQueue const& entry, FilterParametersMap const& parameters,
                         std::shared_ptr<Filter> const& filter, bool standalone,
                         bool applyingInNewLayer, bool autoSelecting,
                         std::shared_ptr<Image<unsigned char>>& output,
                         ProgressAbortDelegate* cancel) {
    // The entry must already hold a copy, since the pointer is used unchecked. The output gets the
    // copy's bounds, and it is replaced before the render, so a failed render still leaves a new
    // image there.
    Image<unsigned char> const& copy = *entry.thumbnailImage;
    output = std::make_shared<Image<unsigned char>>(entry.organization, copy.Bounds());
    ZkProcess::ProcessConfiguration configuration;
    configuration.delegate = cancel;
    configuration.filter = filter;
    configuration.scale = entry.thumbnailScale;
    configuration.multithreaded = false;
    configuration.standalone = standalone;
    configuration.applyingInNewLayer = applyingInNewLayer;
    configuration.autoSelecting = autoSelecting;
    configuration.parameters = parameters;
    configuration.organization = entry.organization;
    configuration.layerRect = entry.layerArea;
    configuration.selectionRect = entry.selectionArea;
    configuration.documentRect = entry.documentArea;
    configuration.seed = entry.randomSeed;
    configuration.renderMode = 4;
    configuration.input = std::make_shared<ZkImageBuffer>(copy.buffer);
    configuration.output = std::make_shared<ZkImageBuffer>(output->buffer);
    // Both masks are optional: without them the configuration keeps its defaults. The
    // thumbnail-sized mask and the selection's own mask go into separate fields and must not be
    // swapped.
    if (entry.thumbnailMask) {
        configuration.mask = std::make_shared<ZkImageBuffer>(entry.thumbnailMask->buffer);
    }
    if (entry.selectionMask) {
        configuration.unscaledMask = std::make_shared<ZkImageBuffer>(entry.selectionMask->buffer);
    }
    return ZkProcess::ProcessImage(configuration);
}

}  // namespace BatchThumbnails
