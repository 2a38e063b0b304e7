#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "framework/FilterParameters.h"
#include "framework/ImageInQueue.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/PixelOrganization.h"
#include "imaging/ZkImageBuffer.h"
#include "imaging/ZkResult.h"

class Filter;
class ProgressAbortDelegate;

// The steps of a batch thumbnail apart from the dialog: the placeholder, the
// small 8-bit copy of a photo a thumbnail is rendered from, and the render.
namespace BatchThumbnails {

// The placeholder picture scaled to the square of the item size, and an 8-bit
// image over its pixels (alpha first, as the strip shows it).
struct Placeholder {
    QImage pixels;
    std::shared_ptr<Image<unsigned char>> image;
};
Placeholder MakePlaceholder(QImage const& picture, int itemSize);

// A photo's copy fitted into a thumbnail, or why there is none.
struct ScaledCopy {
    enum class Outcome { kDone, kUnreadable, kOutOfMemory };
    Outcome outcome = Outcome::kUnreadable;
    // Where the photo's reading was refused for want of memory: why, with
    // the figures.
    QString refusal;
    std::shared_ptr<Image<unsigned char>> image;
    double scale = 0.0;
    IntRect photoBounds;
    PixelOrganization organization;
};

// The rectangle and scale of the thumbnail of a photo over bounds.
void ThumbnailArea(IntRect const& photoBounds, int itemSize, IntRect& area, double& scale);

// True when the entry's copy was made for this item size.
bool HoldsCopyForSize(ImageInQueue const& entry, int itemSize);

// Fits a photo's pixels (8 or 16 bits) into a thumbnail of the item size.
ScaledCopy MakeScaledCopy(ZkImageBuffer const& photo, PixelOrganization const& organization,
                          int itemSize);

// Reads the photo's file and fits it; safe on any thread, since a read of a
// large photo would otherwise hold the user interface up.
ScaledCopy ReadScaledCopy(QString const& path, int itemSize);

// Renders the entry's copy with the filter, the photo's parameters and seed
// into a new image of the copy's bounds; the render's result. The render
// stops early once cancel, when given, asks it to.
ZkResult RenderThumbnail(ImageInQueue const& entry, FilterParametersMap const& parameters,
                         std::shared_ptr<Filter> const& filter, bool standalone,
                         bool applyingInNewLayer, bool autoSelecting,
                         std::shared_ptr<Image<unsigned char>>& output,
                         ProgressAbortDelegate* cancel = nullptr);

}  // namespace BatchThumbnails
