#include "preview/PreviewMemory.h"

#include <algorithm>
#include <memory>

#include "framework/GeneralFilter.h"
#include "framework/ZkProcess.h"
#include "imaging/IntRect.h"
#include "imaging/ZkImageBuffer.h"
#include "preview/PreviewTile.h"

namespace {

// Every photo is read as RGB; the preview shows its 8-bit form.
constexpr int kChannels = 3;

std::size_t ImageBytes(IntRect const& area) {
    return ZkImageBuffer::MappedBytes(area, 1, kChannels);
}

// A screen pixmap holds four bytes a pixel.
std::size_t PixmapBytes(IntRect const& area) {
    return std::size_t(area.Width()) * std::size_t(area.Height()) * 4;
}

// The least the live filter takes to render a tile of `target` tile pixels
// of the photo with `look`, its copy of the source and its output included.
std::size_t LeastToRender(Vector2<int> const& photo, IntRect const& target,
                          FilterParameters const& look) {
    IntRect const layer(0, 0, photo.x, photo.y);
    ZkProcess::ProcessConfiguration configuration;
    configuration.filter = pGenFilter->filter;
    configuration.parameters = look;
    configuration.organization = PixelOrganization(kColorSpaceRGB, kChannels, false);
    configuration.layerRect = layer;
    configuration.selectionRect = layer;
    configuration.documentRect = layer;
    configuration.scale = std::min(
        1.0, std::min(double(target.Width()) / photo.x, double(target.Height()) / photo.y));
    configuration.multithreaded = true;
    configuration.renderMode = 2;
    configuration.input =
        std::make_shared<ZkImageBuffer>(nullptr, photo.x * kChannels, layer, 1, kChannels);
    return ZkProcess::LeastPreviewBytes(configuration).value_or(0);
}

}  // namespace

std::size_t PreviewBytes(Vector2<int> const& photo, double zoom, FilterParameters const& look) {
    if (!pGenFilter || !pGenFilter->filter || photo.x < 1 || photo.y < 1) return 0;
    zoom = std::min(zoom, 1.0);
    // Both tiles share the preview's size, which the low-resolution one divides.
    Vector2<int> const size = PreviewTile::PreviewSizeOf(photo, zoom, PreviewTile::kLowResolution);
    IntRect const shown(0, 0, size.x, size.y);
    IntRect const full = PreviewTile::TargetAreaOf(size, zoom, photo, PreviewTile::kFullResolution);
    IntRect const low = PreviewTile::TargetAreaOf(size, zoom, photo, PreviewTile::kLowResolution);
    // Each keeps its source, its result and their colour-corrected copy, the
    // enlarged image shown and the two pixmaps; the low-resolution one its
    // render's copy and output too, as the full-resolution one renders.
    std::size_t const kept = 3 * ImageBytes(full) + 5 * ImageBytes(low) +
                             2 * (ImageBytes(shown) + 2 * PixmapBytes(shown));
    return kept + LeastToRender(photo, full, look);
}
