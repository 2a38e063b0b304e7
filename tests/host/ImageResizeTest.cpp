/*
 * Checks that scaling an image in tiles on a pool of threads gives the very samples that one
 * ScaleImage call gives. Pattern makes the source, ScaleImage the reference, and Same compares the
 * results, for 8-bit and 16-bit samples alike. Further tests look at the tiles themselves, at the
 * kernel a preview is scaled with, and at how the results of the tiles fold into one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/ImageResize.h"
#include "imaging/Executor.h"
#include "support/PoolThreads.h"

namespace {

// Values run from 0 to 255, and 16-bit samples are 128 times as large, at most 32640, so that they
// use bits no 8-bit sample has. Bounds must not be negative, as the remainder could then be
// negative too.
template <class T>
std::shared_ptr<Image<T>> Pattern(IntRect const& bounds) {
    auto image = std::make_shared<Image<T>>(PixelOrganization(), bounds);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            for (int c = 0; c < 3; ++c) {
                int const v = (x * 37 + y * 11 + c * 71) % 256;
                image->At(x, y)[c] = static_cast<T>(sizeof(T) == 1 ? v : v * 128);
            }
        }
    }
    return image;
}

// Compares row by row, sizeof(T) * 3 bytes a pixel, so bytes past the end of a row play no part: a
// 16-bit row 75 wide is 450 bytes.
template <class T>
bool Same(Image<T> const& a, Image<T> const& b) {
    IntRect const& r = a.Bounds();
    for (int y = r.top; y < r.bottom; ++y) {
        if (std::memcmp(a.At(r.left, y), b.At(r.left, y), sizeof(T) * 3 * r.Width()) != 0) {
            return false;
        }
    }
    return r == b.Bounds();
}

template <class T>
class TiledScalingTest : public ::testing::Test {};
using SampleTypes = ::testing::Types<unsigned char, unsigned short>;
TYPED_TEST_SUITE(TiledScalingTest, SampleTypes);

// Tiles together give exactly one whole-image resampling, on any number of threads.
TYPED_TEST(TiledScalingTest, TilesEqualOneWholeScaling) {
    using T = TypeParam;
    struct Case {
        IntRect source, destination;
        ZkImageUtils::Interpolation kernel;
    };
    // Shrinking and enlarging, each by an even and an uneven ratio, and one scaling to the same
    // size. At uneven ratios such as 300 to 97, a tile that sampled on a grid of its own would
    // differ from the whole.
    std::vector<Case> const cases = {
        {{0, 0, 300, 200}, {0, 0, 75, 50}, ZkImageUtils::kInterpolateLinear},
        {{0, 0, 300, 200}, {0, 0, 97, 61}, ZkImageUtils::kInterpolateSinc},
        {{0, 0, 50, 40}, {0, 0, 173, 139}, ZkImageUtils::kInterpolateLinear},
        {{0, 0, 50, 40}, {0, 0, 200, 160}, ZkImageUtils::kInterpolateNearestNeighbor},
        {{0, 0, 64, 64}, {0, 0, 64, 64}, ZkImageUtils::kInterpolateSinc},
    };
    for (Case const& c : cases) {
        auto const source = Pattern<T>(c.source);
        Image<T> whole(PixelOrganization(), c.destination);
        ZkImageUtils::ScaleImage<T>(whole, *source, c.source, c.destination, c.kernel);
        for (int threads : {1, 2, 8}) {
            velmo::test::PoolThreads const pool(threads);
            // A fresh destination for each thread count, so that samples left by an earlier run
            // cannot make a later one pass.
            auto const tiled = std::make_shared<Image<T>>(PixelOrganization(), c.destination);
            EXPECT_EQ(ImageResize::ScaleInTiles<T>(tiled, source, c.source, c.destination, c.kernel,
                                                   threads),
                      kZkSuccess);
            EXPECT_TRUE(Same(*tiled, whole))
                << threads << " threads, " << c.destination.Width() << " wide, kernel " << c.kernel;
        }
    }
}

TEST(TiledScaling, TilesAreTheSquaresOfTheDestination) {
    auto const destination = Pattern<unsigned char>(IntRect(0, 0, 750, 500));
    auto const source = Pattern<unsigned char>(IntRect(0, 0, 30, 20));
    auto const tiles = ImageResize::GetTileDataForScaling<unsigned char>(
        destination, source, IntRect(0, 0, 30, 20), IntRect(0, 0, 750, 500),
        ZkImageUtils::kInterpolateSinc, 4);
    std::vector<IntRect> const squares = IntRect(0, 0, 750, 500).DivideIntoSquares(4);
    ASSERT_EQ(tiles.size(), 4u);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i]->tile->Bounds(), squares[i]);
        // The same address means that the tile is a view into the destination: what is written to
        // it lands in the image without a copy. Its destinationRect stays the whole picture's,
        // which gives the tiles one common mapping to the source.
        EXPECT_EQ(tiles[i]->tile->Data(), destination->At(squares[i].left, squares[i].top));
        EXPECT_EQ(tiles[i]->source, source);
        EXPECT_EQ(tiles[i]->destinationRect, IntRect(0, 0, 750, 500));
        EXPECT_EQ(tiles[i]->interpolation, ZkImageUtils::kInterpolateSinc);
    }
}

// Enlarging uses nearest neighbour, shrinking or keeping the width linear.
TEST(TiledScaling, PreviewScalingChoosesItsKernelByWidth) {
    struct Case {
        IntRect source, destination;
        ZkImageUtils::Interpolation kernel;
    };
    // The last case grows in height from 40 to 90 but keeps its width of 80, and is still linear:
    // height has no say.
    for (Case const& c :
         {Case{{0, 0, 100, 100}, {0, 0, 400, 400}, ZkImageUtils::kInterpolateNearestNeighbor},
          Case{{0, 0, 300, 200}, {0, 0, 75, 50}, ZkImageUtils::kInterpolateLinear},
          Case{{0, 0, 80, 40}, {0, 0, 80, 90}, ZkImageUtils::kInterpolateLinear}}) {
        auto const source = Pattern<unsigned char>(c.source);
        auto const preview =
            std::make_shared<Image<unsigned char>>(PixelOrganization(), c.destination);
        EXPECT_EQ(ImageResize::ScalePreviewImage(preview, source, c.source, c.destination),
                  kZkSuccess);
        Image<unsigned char> expected(PixelOrganization(), c.destination);
        ZkImageUtils::ScaleImage<unsigned char>(expected, *source, c.source, c.destination,
                                                c.kernel);
        EXPECT_TRUE(Same(*preview, expected)) << c.destination.Width();
    }
}

// The kind of the last failing tile decides; a stop counts as a failure.
TEST(TiledScaling, TileResultsFoldToTheLastFailure) {
    struct Case {
        std::vector<ZkResult> results;
        ZkResult folded;
    };
    for (Case const& c : std::vector<Case>{{{kZkSuccess, kZkSuccess}, kZkSuccess},
                                           {{kZkOutOfMemory, kZkFailed}, kZkFailed},
                                           {{kZkFailed, kZkOutOfMemory}, kZkOutOfMemory},
                                           {{kZkAborted, kZkSuccess}, kZkFailed},
                                           {{kZkOutOfMemory, kZkSuccess}, kZkOutOfMemory}}) {
        ZkResult folded = kZkSuccess;
        // The first argument carries the running result. A success leaves it alone, a later
        // failure replaces an earlier one, and kZkAborted is folded in as kZkFailed.
        for (ZkResult const r : c.results) ImageResize::ReduceTaskResults(folded, r);
        EXPECT_EQ(folded, c.folded);
    }
    // Run on the pool, one failing job makes the whole fail.
    std::vector<Executor::Job> jobs(6, [] { return kZkSuccess; });
    jobs[3] = [] { return kZkOutOfMemory; };
    Executor::Plan plan;
    plan.fold = ImageResize::ReduceTaskResults;
    // With a single failure among the six jobs, the outcome does not depend on the order in which
    // they finish.
    EXPECT_EQ(Executor::Start(jobs, plan).Wait(), kZkOutOfMemory);
}

}  // namespace
