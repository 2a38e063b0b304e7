#pragma once

#include <memory>
#include <vector>

#include "imaging/Executor.h"
#include "imaging/Image.h"
#include "imaging/IntRect.h"
#include "imaging/ScaleImage.h"
#include "imaging/ZkResult.h"

// Resampling of one image into another on all processors: the destination is
// cut into near-square tiles, and each tile resamples its own square with the
// whole mapping from source rectangle to destination rectangle, so the tiles
// together give exactly the pixels of one resampling of the whole destination.
// T = unsigned char, unsigned short.
namespace ImageResize {

// One tile's work.
template <class T>
struct ScaleTileData {
    // A view of the destination over the tile's square.
    std::shared_ptr<Image<T>> tile;
    std::shared_ptr<Image<T> const> source;
    IntRect sourceRect;
    IntRect destinationRect;
    ZkImageUtils::Interpolation interpolation = ZkImageUtils::kInterpolateLinear;
    // Keeps the destination's pixels alive while the tile may still write them.
    std::shared_ptr<Image<T>> destination;
};

// The map step: resamples one tile. 0 done, -108 out of memory, -1 any other failure.
template <class T>
struct ScaleTile {
    virtual ~ScaleTile() = default;
    virtual ZkResult operator()(std::shared_ptr<ScaleTileData<T>> const& data) const;
};

// n tiles, one per square of the destination's bounds cut by
// IntRect::DivideIntoSquares(n), in that order. n is at least 1.
template <class T>
std::vector<std::shared_ptr<ScaleTileData<T>>> GetTileDataForScaling(
    std::shared_ptr<Image<T>> const& destination, std::shared_ptr<Image<T> const> const& source,
    IntRect const& sourceRect, IntRect const& destinationRect,
    ZkImageUtils::Interpolation interpolation, int n);

// The reduce step: a failing tile's kind replaces the fold (a stop counts as
// a failure); success leaves it.
void ReduceTaskResults(ZkResult& result, ZkResult const& tileResult);

// Starts the tiles on the executor's pool, one pool task per tile.
template <class T>
Executor::Handle StartTiles(std::vector<std::shared_ptr<ScaleTileData<T>>> const& tiles);

// Scales in n tiles and waits for them; the folded result.
template <class T>
ZkResult ScaleInTiles(std::shared_ptr<Image<T>> const& destination,
                      std::shared_ptr<Image<T> const> const& source, IntRect const& sourceRect,
                      IntRect const& destinationRect, ZkImageUtils::Interpolation interpolation,
                      int n);

// Blocking 8-bit scaling for preview tiles: linear when shrinking or keeping
// the width, nearest neighbour when enlarging; one tile per thread.
ZkResult ScalePreviewImage(std::shared_ptr<Image<unsigned char>> destination,
                           std::shared_ptr<Image<unsigned char> const> source,
                           IntRect const& sourceRect, IntRect const& destinationRect);

}  // namespace ImageResize
