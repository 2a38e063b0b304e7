// The image operations as the render tasks call them: one call per tile, on
// eight threads at once, reading shared sources. Each test runs in a process
// of its own, so the 8-bit composite table is first filled under contention.
#include <gtest/gtest.h>

#include "imaging/EightThreads.h"
#include "imaging/GaussianBlur.h"
#include "imaging/ImageCompositing.h"
#include "imaging/ImageConversion.h"
#include "imaging/ImageFills.h"
#include "imaging/ImageMasking.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImage.h"
#include "imaging/UnsharpMask.h"

namespace {

using namespace imaging_test;

// Compares what eight threads write, tile by tile, into one destination with what a single thread
// makes of the same inputs, sample for sample. Where the result must not depend on the tiling, the
// reference is one call over the whole area; where it may, the same tiles are worked one after
// another. The threads write without a lock, which holds only as long as the tiles do not overlap.
TEST(ParallelTiles, CompositeFillsItsTableOnceWhileEightThreadsStart) {
    IntRect const area{0, 0, 64, 48};
    auto const top = PatternImage<unsigned char>(Rgba(), area);
    auto const bottom = PatternImage<unsigned char>(Rgba(), area.Expanded(3));
    Image<unsigned char> tiled(Rgba(), area);
    OnEightSquares(area, [&](IntRect const& tile) {
        ZkImageUtils::CompositeFramebuffer(tile, top, bottom, tiled);
    });
    Image<unsigned char> whole(Rgba(), area);
    // This has to follow the tiled pass: run first, it would fill the table on one thread and
    // leave the eight nothing to contend for.
    ZkImageUtils::CompositeFramebuffer(area, top, bottom, whole);
    EXPECT_EQ(Samples(tiled), Samples(whole));
}

TEST(ParallelTiles, ScaleImageIntoTilesOfOneDestination) {
    auto const src = PatternImage<unsigned short>(Rgb(), {0, 0, 90, 70});
    IntRect const dstRect{0, 0, 61, 47};
    for (int interpolation = 0; interpolation <= 5; ++interpolation) {
        auto const how = static_cast<ZkImageUtils::Interpolation>(interpolation);
        Image<unsigned short> tiled(Rgb(), dstRect);
        OnEightSquares(dstRect, [&](IntRect const& tile) {
            Image<unsigned short> view(tiled, tile);
            // Source bounds and dstRect are those of the whole image, not of the tile, so each
            // tile samples at the positions the single call uses and no seam appears.
            ZkImageUtils::ScaleImage(view, src, src.Bounds(), dstRect, how);
        });
        Image<unsigned short> whole(Rgb(), dstRect);
        ZkImageUtils::ScaleImage(whole, src, src.Bounds(), dstRect, how);
        EXPECT_EQ(Samples(tiled), Samples(whole)) << interpolation;
    }
}

TEST(ParallelTiles, BlurAndSharpenEachTileFromASharedSource) {
    IntRect const area{0, 0, 80, 60};
    auto const source = PatternImage<float>(Rgba(), area);
    auto sharpenTile = [&](IntRect const& tile, Image<float>& out) {
        Image<float> working(source.organization, tile);
        // The blur works in place, so it gets a copy of the tile's pixels; the shared source stays
        // unchanged for the other threads and for the sharpening below, which needs the unblurred
        // pixels too.
        working.buffer.CopyFrom(tile, source.buffer);
        CountingTester tester;
        RecordingSink sink;
        GaussianBlur(working, 0.3, tester, true, &sink, 0, 1);
        ZkImageUtils::UnsharpMask(Image<float>(source, tile), working, tile, 2.5, 0.8, 0.01, false,
                                  tester, &sink, 0, 1);
        out.buffer.CopyFrom(tile, working.buffer);
    };
    Image<float> tiled(Rgba(), area);
    OnEightSquares(area, [&](IntRect const& tile) { sharpenTile(tile, tiled); });
    Image<float> oneByOne(Rgba(), area);
    // The blur sees only the pixels copied for its tile, so values near a tile's edge can differ
    // from those of a blur over the whole area. The reference therefore uses the same tiles, not
    // one large call.
    for (IntRect const& tile : EightSquaresOf(area)) sharpenTile(tile, oneByOne);
    EXPECT_EQ(Samples(tiled), Samples(oneByOne));
}

TEST(ParallelTiles, MaskConvertAndMarkTilesOfOneOutput) {
    IntRect const area{0, 0, 70, 50};
    auto const input = PatternImage<float>(Rgba(), area);
    SingleChannelImage<float> mask(IntRect{10, 5, 60, 45});
    Fill(mask, PatternValue<float>);
    auto process = [&](IntRect const& tile, Image<float>& output, Image<unsigned char>& bytes) {
        // The order matters: the mask sets the output, the fill then makes the tile's two left
        // columns transparent, the checkerboard marks transparent areas, and the byte copy comes
        // last to take in all of it.
        ZkImageUtils::Mask(tile, input, mask, output);
        ZkImageUtils::FillOpacity(output, 0.0f,
                                  IntRect{tile.left, tile.top, tile.left + 2, tile.bottom});
        // The checkerboard call takes no rectangle, so a view of the tile keeps it off the pixels
        // other threads are writing.
        Image<float> view(output, tile);
        ZkImageUtils::CheckerboardInTransparentAreas(view);
        ZkImageUtils::CopyRegionToByte(output, bytes, tile);
    };
    // Both outputs start from the same 0.5, so samples that no step writes compare equal as well.
    auto tiledOutput = ConstantImage<float>(Rgba(), area, 0.5f);
    Image<unsigned char> tiledBytes(Rgba(), area);
    OnEightSquares(area, [&](IntRect const& tile) { process(tile, tiledOutput, tiledBytes); });
    auto output = ConstantImage<float>(Rgba(), area, 0.5f);
    Image<unsigned char> bytes(Rgba(), area);
    // The transparent strip lies at each tile's left edge, so only a pass over the same tiles
    // gives a comparable picture.
    for (IntRect const& tile : EightSquaresOf(area)) process(tile, output, bytes);
    EXPECT_EQ(Samples(tiledOutput), Samples(output));
    EXPECT_EQ(Samples(tiledBytes), Samples(bytes));
}

}  // namespace
