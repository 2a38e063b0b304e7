/*
 * Spreads one resampling over several threads and folds the outcomes into a single ZkResult.
 * ScalePreviewImage picks the interpolation and the tile count, then ScaleInTiles builds the tile
 * records, starts a job for each and blocks on the handle. The jobs write through views of the
 * destination, so no step copies tiles back afterwards. Tiles share the source, which they only
 * read, and report back by result code alone.
 */
#include "host/ImageResize.h"

#include <cmath>
#include <new>

#include "framework/RenderThreads.h"

namespace ImageResize {

// Turns whatever ScaleImage throws into a code, so the fold gets a value for a failed tile too.
// Memory shortage is caught first to keep it distinct from other failures.
template <class T>
ZkResult ScaleTile<T>::operator()(std::shared_ptr<ScaleTileData<T>> const& data) const {
    try {
        ZkImageUtils::ScaleImage<T>(*data->tile, *data->source, data->sourceRect,
                                    data->destinationRect, data->interpolation);
        return kZkSuccess;
    } catch (std::bad_alloc const&) {
        return kZkOutOfMemory;
    } catch (...) {
        return kZkFailed;
    }
}

template <class T>
std::vector<std::shared_ptr<ScaleTileData<T>>> GetTileDataForScaling(
    std::shared_ptr<Image<T>> const& destination, std::shared_ptr<Image<T> const> const& source,
    IntRect const& sourceRect, IntRect const& destinationRect,
    ZkImageUtils::Interpolation interpolation, int n) {
    // The cast is why n must be positive: -1 would become 4294967295 squares with a 32-bit
    // unsigned.
    std::vector<IntRect> const squares =
        destination->Bounds().DivideIntoSquares(static_cast<unsigned>(n));
    std::vector<std::shared_ptr<ScaleTileData<T>>> tiles;
    tiles.reserve(squares.size());
    for (IntRect const& square : squares) {
        auto data = std::make_shared<ScaleTileData<T>>();
        data->tile = std::make_shared<Image<T>>(*destination, square);
        data->source = source;
        // Both rectangles go in whole, not clipped to the square: clipping them would give each
        // tile a mapping of its own, and neighbouring tiles would no longer meet.
        data->sourceRect = sourceRect;
        data->destinationRect = destinationRect;
        data->interpolation = interpolation;
        data->destination = destination;
        tiles.push_back(std::move(data));
    }
    return tiles;
}

// The last failure folded wins, whatever its kind: 0, -108, -1 gives -1, while 0, -1, -108 gives
// -108. A later success never clears an earlier failure.
void ReduceTaskResults(ZkResult& result, ZkResult const& tileResult) {
    switch (tileResult) {
        case kZkSuccess:
            break;
        case kZkOutOfMemory:
            result = kZkOutOfMemory;
            break;
        default:
            result = kZkFailed;
            break;
    }
}

template <class T>
Executor::Handle StartTiles(std::vector<std::shared_ptr<ScaleTileData<T>>> const& tiles) {
    std::vector<Executor::Job> jobs;
    jobs.reserve(tiles.size());
    for (auto const& tile : tiles) {
        // Captures the shared pointer by value, so a job keeps its tile's data alive even if the
        // caller drops the vector before the handle is waited on.
        jobs.push_back([tile] { return ScaleTile<T>()(tile); });
    }
    Executor::Plan plan;
    plan.fold = ReduceTaskResults;
    return Executor::Start(std::move(jobs), plan);
}

template <class T>
ZkResult ScaleInTiles(std::shared_ptr<Image<T>> const& destination,
                      std::shared_ptr<Image<T> const> const& source, IntRect const& sourceRect,
                      IntRect const& destinationRect, ZkImageUtils::Interpolation interpolation,
                      int n) {
    return StartTiles<T>(GetTileDataForScaling<T>(destination, source, sourceRect, destinationRect,
                                                  interpolation, n))
        .Wait();
}

ZkResult ScalePreviewImage(std::shared_ptr<Image<unsigned char>> destination,
                           std::shared_ptr<Image<unsigned char> const> source,
                           IntRect const& sourceRect, IntRect const& destinationRect) {
    // Only widths decide: 400 to 200 gives 2.0 and linear, 100 to 200 gives 0.5 and nearest
    // neighbour. The cast keeps the division from truncating. Two zero widths give NaN, which
    // fails every comparison and so is tested by name to land on linear.
    double const ratio = double(sourceRect.Width()) / destinationRect.Width();
    ZkImageUtils::Interpolation const interpolation =
        (ratio >= 1.0 || std::isnan(ratio)) ? ZkImageUtils::kInterpolateLinear
                                            : ZkImageUtils::kInterpolateNearestNeighbor;
    return ScaleInTiles<unsigned char>(destination, source, sourceRect, destinationRect,
                                       interpolation, RenderThreads(true));
}

// The template bodies live in this source file, so other sources can link only against the sample
// types instantiated here; a new T needs its own line below.
#define VELMO_IMAGE_RESIZE_INSTANCES(T)                                                           \
    template struct ScaleTile<T>;                                                                 \
    template std::vector<std::shared_ptr<ScaleTileData<T>>> GetTileDataForScaling(                \
        std::shared_ptr<Image<T>> const&, std::shared_ptr<Image<T> const> const&, IntRect const&, \
        IntRect const&, ZkImageUtils::Interpolation, int);                                        \
    template Executor::Handle StartTiles(std::vector<std::shared_ptr<ScaleTileData<T>>> const&);  \
    template ZkResult ScaleInTiles(std::shared_ptr<Image<T>> const&,                              \
                                   std::shared_ptr<Image<T> const> const&, IntRect const&,        \
                                   IntRect const&, ZkImageUtils::Interpolation, int);

VELMO_IMAGE_RESIZE_INSTANCES(unsigned char)
VELMO_IMAGE_RESIZE_INSTANCES(unsigned short)

}  // namespace ImageResize
