#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "FactoryLooks.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookDriver.h"

// A block's plan counts what its pieces' working images take from what the
// steps declare they hold: rendered in pieces, every factory look holds no
// more pixel memory at once than its plan counted, and maps no more address
// space for it, whatever the allocator kept from the looks before.
namespace {

using imaging_test::LockedRecordingSink;
using imaging_test::NeverAbort;
using imaging_test::PatternImage;

// `lists` keeps the pictures it has read for the next render.
template <class T>
void ExpectWithinPlan(int kind, FilterParameters const& parameters, Image<T> const& photo,
                      SharedParameters<T>& lists) {
    IntRect const layer = photo.Bounds();
    NeverAbort never;
    RenderParameters<T> params;
    params.parameters = &parameters;
    params.abortTester = &never;
    params.layerRect = params.selectionRect = params.documentRect = layer;
    params.scaledLayerRect = params.scaledSelectionRect = layer;
    params.seed = 1234;
    params.threads = 4;
    params.input = std::make_shared<Image<T>>(photo.organization, layer);
    params.input->buffer.CopyFrom(layer, photo.buffer);
    FilmLook<T> const look = pipelines_test::FactoryLook(kind, params, lists);
    // A third of what the whole block would take: the plan cuts it.
    std::size_t const most =
        PlanBlock(look, params, layer, std::numeric_limits<std::size_t>::max()).bytes / 3;
    BlockPlan const plan = PlanBlock(look, params, layer, most);

    Image<T> block(photo.organization, layer);
    LockedRecordingSink sink;
    host_reset_most_in_use();
    std::size_t const before = host_in_use_bytes();
    std::size_t const mapped = host_mapped_bytes();
    DriveLook(look, params, block, sink, most);
    std::size_t const held = host_most_in_use_bytes() - before;
    EXPECT_LE(held, plan.bytes);
    // Nor do its buffers take more address space, as they are mapped, with
    // what the allocator keeps of them for reuse.
    EXPECT_LE(host_most_mapped_bytes() - mapped, plan.bytes);
    if (plan.readsNeighbours) {
        EXPECT_GT(plan.pieces.size(), 1u);
        EXPECT_GT(held, 0u);
    }
}

TEST(PlannedMemory, EveryFactoryLookRenderedInPiecesHoldsNoMoreThanItsPlanCounted) {
    if (pipelines_test::SourceDataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The count is the same there, and the pieces and checksum tests render
    // the looks under the checkers already.
    GTEST_SKIP() << "counted in the normal build";
#endif
    IntRect const layer(0, 0, 480, 320);
    // Without alpha a blurred look is worked a channel at a time, with it
    // on its whole working image.
    Image<unsigned char> const rgb = PatternImage<unsigned char>(imaging_test::Rgb(), layer);
    Image<unsigned char> const rgba = PatternImage<unsigned char>(imaging_test::Rgba(), layer);
    int const looks = pipelines_test::EachFactoryLook(
        [&](QString const& name, int kind, FilterParameters const& parameters) {
            SCOPED_TRACE(name.toStdString());
            SharedParameters<unsigned char> lists;
            ExpectWithinPlan(kind, parameters, rgb, lists);
            ExpectWithinPlan(kind, parameters, rgba, lists);
        });
    EXPECT_EQ(looks, 50);
}

}  // namespace
