/*
 * Runs whole renders through ZkProcess::ProcessImage with an InvertFilter and compares the pixels
 * with an inversion computed separately. Some tests render between in-memory buffers, others
 * through a TestHostAdapter that records the reads and writes asked of it. The filter's probe
 * collects a snapshot of the render record as the stages run, which lets the tests check geometry,
 * thread counts and masks after the render has returned. Output images start out filled with
 * kUntouched, so a stray write outside the expected area shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <QThread>

#include "RenderSupport.h"
#include "framework/ParameterKey.h"
#include "framework/support/TestHostAdapter.h"
#include "imaging/ScaleImage.h"

namespace framework_test {
namespace {

// Ways of cutting one render; none may change a pixel.
struct Cutting {
    // Handed to InvertFilter; 1000 exceeds both sides of the 67 x 45 test image, which leaves a
    // single block.
    int blockSize;
    int tiles;  // 0: one tile per thread
    bool multithreaded;
};

// Neither 67 nor 45 is a multiple of 16, 7 or 9, so these cuttings do not fit the image evenly,
// and 64 tiles are more than a block of 9 has rows.
constexpr Cutting kCuttings[] = {
    {1000, 0, true}, {1000, 0, false}, {16, 3, true}, {7, 17, true}, {25, 1, false}, {9, 64, true},
};

// The typed tests run once with 8-bit and once with 16-bit samples. The plain TEST cases below
// share the name but not this fixture, and choose their own sample type.
template <class T>
class RenderResult : public testing::Test {};
using SampleTypes = testing::Types<unsigned char, unsigned short>;
TYPED_TEST_SUITE(RenderResult, SampleTypes);

TYPED_TEST(RenderResult, PixelsDoNotDependOnThreadsBlocksOrTiles) {
    using T = TypeParam;
    IntRect const bounds(0, 0, 67, 45);
    for (Cutting const& cut : kCuttings) {
        SCOPED_TRACE(testing::Message() << "blocks " << cut.blockSize << ", tiles " << cut.tiles
                                        << ", multithreaded " << cut.multithreaded);
        // Built anew for each cutting, so that the result is untouched again and the probe holds
        // the snapshots of this render only.
        InMemoryRender<T> render(bounds, std::make_shared<InvertFilter>(cut.blockSize, cut.tiles));
        render.configuration.multithreaded = cut.multithreaded;
        ASSERT_EQ(render.Render(), kZkSuccess);
        ExpectPixels(render.result, ExpectedInversion(render.source), bounds);
        // The record holds the render's threads (a film task spreads its steps
        // over them), and the stages are asked for tasks on as many.
        int const threads = cut.multithreaded ? QThread::idealThreadCount() : 1;
        // Without this check the loop below would pass on an empty list.
        ASSERT_FALSE(render.filter->probe.snapshots.empty());
        for (RecordSnapshot const& seen : render.filter->probe.snapshots) {
            EXPECT_EQ(seen.threads, threads);
            EXPECT_EQ(seen.threadsAsked, threads);
        }
    }
}

TYPED_TEST(RenderResult, HostRenderWritesEveryBlockThroughTheHost) {
    using T = TypeParam;
    IntRect const bounds(0, 0, 40, 30);
    auto const organization = imaging_test::Rgba();
    Image<T> const source = imaging_test::PatternImage<T>(organization, bounds);
    Image<T> result = imaging_test::ConstantImage<T>(organization, bounds, kUntouched<T>);
    TestHostAdapter host(organization, bounds, sizeof(T));
    // The host's buffers view the two local images, so what it writes appears in result, and both
    // images must outlive the render.
    host.source = std::make_shared<ZkImageBuffer>(source.buffer);
    host.result = std::make_shared<ZkImageBuffer>(result.buffer);
    auto const filter = std::make_shared<InvertFilter>(16, 4);

    // No input or output buffer is set: pixels come and go through the host. Designated
    // initializers must keep the order in which the struct declares its members.
    ZkProcess::ProcessConfiguration configuration{.host = &host,
                                                  .delegate = &host,
                                                  .filter = filter,
                                                  .standalone = true,
                                                  .organization = organization,
                                                  .layerRect = bounds,
                                                  .selectionRect = bounds,
                                                  .documentRect = bounds,
                                                  .seed = 1234};
    ASSERT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);
    ExpectPixels(result, ExpectedInversion(source), bounds);
    // Blocks of 16 cut 40 x 30 into 3 columns and 2 rows, the 6 blocks expected below; the
    // comparison also fixes the order in which they are written.
    EXPECT_EQ(host.writtenBlocks, bounds.DivideIntoBlocks(16));
    // Without scaling, the size named in each read is that of the whole layer, whichever block is
    // being read.
    for (Vector2<int> const& size : host.readSizes) EXPECT_EQ(size, Vector2<int>(40, 30));
    ASSERT_EQ(filter->probe.snapshots.size(), host.writtenBlocks.size());
    EXPECT_EQ(filter->probe.snapshots.front().seed, 1234);
    EXPECT_EQ(filter->probe.snapshots.back().blockCount, 6);
}

TYPED_TEST(RenderResult, OnlyTheSelectionIsRendered) {
    using T = TypeParam;
    IntRect const bounds(0, 0, 50, 40);
    // None of these edges is a multiple of the block size 10. ExpectPixels also requires
    // everything outside the selection to keep its kUntouched value.
    IntRect const selection(11, 5, 37, 33);
    InMemoryRender<T> render(bounds, std::make_shared<InvertFilter>(10, 2));
    render.configuration.selectionRect = selection;
    ASSERT_EQ(render.Render(), kZkSuccess);
    // Inside the selection the margin still reads the neighbours outside it.
    ExpectPixels(render.result, ExpectedInversion(render.source), selection);
}

TYPED_TEST(RenderResult, ScaledInMemoryRenderResamplesTheSourceAtItsOwnDepth) {
    using T = TypeParam;
    IntRect const bounds(0, 0, 24, 18);
    IntRect const scaled(0, 0, 12, 9);
    InMemoryRender<T> render(bounds, std::make_shared<InvertFilter>(5, 2));
    // Replaces the fixture's own result, which has the full 24 x 18 size; at scale 0.5 the output
    // must be 12 x 9.
    Image<T> result =
        imaging_test::ConstantImage<T>(render.source.organization, scaled, kUntouched<T>);
    render.configuration.scale = 0.5;
    render.configuration.output = std::make_shared<ZkImageBuffer>(result.buffer);
    ASSERT_EQ(render.Render(), kZkSuccess);

    // The expected image is resampled first, with linear interpolation in T, and inverted
    // afterwards. Inverting first would not be the same test, since the filter must see the scaled
    // pixels.
    Image<T> resampled(render.source.organization, scaled);
    ZkImageUtils::ScaleImage<T>(resampled, render.source, bounds, scaled,
                                ZkImageUtils::kInterpolateLinear);
    ExpectPixels(result, ExpectedInversion(resampled), scaled);
    // The record holds the reciprocal of the scale: 1 / 0.5 = 2.
    EXPECT_EQ(render.filter->probe.snapshots.front().downscale, 2.0);
}

TEST(RenderResult, CompletedRenderHandsItsParametersToTheFilter) {
    InMemoryRender<unsigned char> render(IntRect(0, 0, 8, 8), std::make_shared<InvertFilter>());
    render.configuration.parameters.SetParameter("CFbr"_key, 17);
    ASSERT_EQ(render.Render(), kZkSuccess);
    EXPECT_EQ(render.filter->parameters.GetParameter<int>("CFbr"_key), 17);
}

TEST(RenderResult, SelectionOutsideTheLayerRendersNothingAndSucceeds) {
    InMemoryRender<unsigned char> render(IntRect(0, 0, 20, 20), std::make_shared<InvertFilter>());
    // The layer ends at 20 and the selection starts at 30, so they share no pixel.
    render.configuration.selectionRect = IntRect(30, 30, 40, 40);
    render.configuration.parameters.SetParameter("CFbr"_key, 3);
    ASSERT_EQ(render.Render(), kZkSuccess);
    EXPECT_EQ(render.filter->probe.setupTasks, 0);
    // With an empty rectangle every pixel counts as outside and must still be kUntouched; the
    // source is passed only to fill the parameter.
    ExpectPixels(render.result, render.source, IntRect());
    // The parameters reach the filter even though no stage ran.
    EXPECT_EQ(render.filter->parameters.GetParameter<int>("CFbr"_key), 3);
}

TEST(RenderResult, ScaledHostRenderGeometry) {
    // Odd sizes expose the rounding: half of 3001 x 2001 is 1500.5 x 1000.5, expected as 1501 x
    // 1001, while the selection's -3 becomes -1.5 and is expected as -1.
    IntRect const layer(0, 0, 3001, 2001);
    TestHostAdapter host(imaging_test::Rgb(), layer, 1);
    auto const filter = std::make_shared<InvertFilter>();
    ZkProcess::ProcessConfiguration configuration{.host = &host,
                                                  .filter = filter,
                                                  .scale = 0.5,
                                                  .organization = imaging_test::Rgb(),
                                                  .layerRect = layer,
                                                  .selectionRect = IntRect(-3, -3, 3001, 2001),
                                                  .documentRect = IntRect(0, 0, 4000, 3000)};
    ASSERT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);

    IntRect const scaledLayer(0, 0, 1501, 1001);
    ASSERT_FALSE(filter->probe.snapshots.empty());
    for (RecordSnapshot const& seen : filter->probe.snapshots) {
        EXPECT_EQ(seen.scaledLayerRect, scaledLayer);
        EXPECT_EQ(seen.scaledSelectionRect, IntRect(-1, -1, 1501, 1001));
        // The layer and document rectangles stay in unscaled coordinates beside their scaled
        // counterparts.
        EXPECT_EQ(seen.layerRect, layer);
        EXPECT_EQ(seen.documentRect, IntRect(0, 0, 4000, 3000));
        EXPECT_EQ(seen.downscale, 2.0);
        EXPECT_FALSE(seen.isPreview);
        EXPECT_TRUE(seen.hasParameters);
    }
    for (Vector2<int> const& size : host.readSizes) EXPECT_EQ(size, Vector2<int>(1501, 1001));
    for (IntRect const& read : host.readRects) {
        // A rectangle equals its intersection with the layer only if it lies wholly inside,
        // although the selection reaches out to -1.
        EXPECT_EQ(read.Intersection(scaledLayer), read) << "input not clipped to the source";
    }
    // The blocks divide the scaled layer, not the larger selection, so nothing is written at -1.
    EXPECT_EQ(host.writtenBlocks, scaledLayer.DivideIntoBlocks(1000));
}

TEST(RenderResult, MasksAreMadeAtBothResolutions) {
    IntRect const bounds(0, 0, 20, 16);
    InMemoryRender<unsigned short> render(bounds, std::make_shared<InvertFilter>());
    // One mask matches the 20 x 16 source and the other the 10 x 8 output, and each goes into its
    // own configuration field.
    auto const full = imaging_test::ConstantImage<unsigned short>(
        PixelOrganization::SingleChannel(), bounds, 32768);
    auto const half = imaging_test::ConstantImage<unsigned short>(
        PixelOrganization::SingleChannel(), IntRect(0, 0, 10, 8), 32768);
    Image<unsigned short> result(render.source.organization, IntRect(0, 0, 10, 8));
    render.configuration.scale = 0.5;
    render.configuration.output = std::make_shared<ZkImageBuffer>(result.buffer);
    render.configuration.mask = std::make_shared<ZkImageBuffer>(half.buffer);
    render.configuration.unscaledMask = std::make_shared<ZkImageBuffer>(full.buffer);
    ASSERT_EQ(render.Render(), kZkSuccess);
    // The next lines index the first snapshot, so a wrong count has to stop the test here.
    ASSERT_EQ(render.filter->probe.snapshots.size(), 1u);
    EXPECT_TRUE(render.filter->probe.snapshots[0].hasMask);
    EXPECT_TRUE(render.filter->probe.snapshots[0].hasUnscaledMask);
}

TEST(RenderResult, SetupStageReadsEachBlock) {
    InMemoryRender<unsigned char> render(IntRect(0, 0, 30, 20), std::make_shared<InvertFilter>(10));
    ASSERT_EQ(render.Render(), kZkSuccess);
    // Blocks of 10 cut 30 x 20 into 3 x 2 = 6, with one setup task for each.
    EXPECT_EQ(render.filter->probe.setupTasks, 6);
    EXPECT_EQ(render.filter->probe.setupTasksWithInput, 6);
    for (RecordSnapshot const& seen : render.filter->probe.snapshots) {
        // The block index is a position in this same division; at() throws if it is out of range
        // instead of reading past the end.
        EXPECT_EQ(seen.inputRect, render.configuration.layerRect.DivideIntoBlocks(10).at(
                                      static_cast<std::size_t>(seen.blockIndex)));
    }
}

}  // namespace
}  // namespace framework_test
