#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include "FactoryLooks.h"
#include "SteppedLook.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookDriver.h"
#include "support/PoolThreads.h"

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
    // The plans are those of the threads named, on any machine.
    velmo::test::PoolThreads const pool(4);
    int const looks = pipelines_test::EachFactoryLook(
        [&](QString const& name, int kind, FilterParameters const& parameters) {
            SCOPED_TRACE(name.toStdString());
            SharedParameters<unsigned char> lists;
            ExpectWithinPlan(kind, parameters, rgb, lists);
            ExpectWithinPlan(kind, parameters, rgba, lists);
        });
    EXPECT_EQ(looks, 50);
}

// How a block is worked: its working image whole (or a channel at a time),
// cut into pieces within a third of that, or held in a store of planes with
// none of them in memory and with some.
enum class Road { kWhole, kPieces, kStored, kStoredPlanes };

// The look rendered by that road on `threads`: the address space its buffers
// take at once, with what the allocator keeps of them, is within what its
// plan counts. The threads the road ran on, none where the look does not
// take it.
template <class T>
int ExpectRoadWithinPlan(FilmLook<T> const& look, RenderParameters<T> params, Road road,
                         int threads) {
    params.threads = threads;
    IntRect const layer = params.input->Bounds();
    std::size_t most = kNoCeiling;
    std::optional<MemoryRoom> room;
    auto const wholeOn = [&](int on) {
        RenderParameters<T> onThese = params;
        onThese.threads = on;
        return PlanBlock(look, onThese, layer, most).bytes;
    };
    BlockPlan const whole = PlanBlock(look, params, layer, most);
    if (road == Road::kPieces) {
        if (!whole.readsNeighbours) return 0;
        most = whole.bytes / 3;
    } else if (road == Road::kStored) {
        // The store holds its least on fewer threads, where the whole
        // working image may fit in less: it is held whole there.
        BlockPlan const least = PlanBlock(look, params, layer, most, 1);
        if (!least.stored || least.bytes >= wholeOn(least.threads)) return 0;
        room = MemoryRoom{least.bytes};
    } else if (road == Road::kStoredPlanes) {
        // Just short of the whole working image on the most threads whose
        // store fits there, planes of it in memory.
        for (int on = threads; on >= 1 && !room; --on) {
            std::size_t const shortOfWhole = wholeOn(on) - 1;
            if (PlanBlock(look, params, layer, most, shortOfWhole).stored) {
                room = MemoryRoom{shortOfWhole};
            }
        }
        if (!room) return 0;
    }
    BlockPlan plan = PlanBlock(look, params, layer, most);
    if (room && plan.bytes > room->bytes) plan = PlanBlock(look, params, layer, most, room->bytes);
    EXPECT_TRUE(plan.fits);
    EXPECT_EQ(plan.stored, room.has_value());
    SCOPED_TRACE(testing::Message()
                 << "road " << static_cast<int>(road) << ", " << threads << " threads, by channel "
                 << plan.byChannel << ", " << plan.pieces.size() << " pieces, stored "
                 << plan.stored << " with " << plan.planesInMemory << " planes in memory");
    params.output = std::make_shared<Image<T>>(params.input->organization, layer);
    Image<T> block(*params.output, layer);
    LockedRecordingSink sink;
    host_reset_most_in_use();
    std::size_t const before = host_in_use_bytes();
    std::size_t const mapped = host_mapped_bytes();
    DriveLook(look, params, block, sink, most, room);
    EXPECT_LE(host_most_in_use_bytes() - before, plan.bytes);
    EXPECT_LE(host_most_mapped_bytes() - mapped, plan.bytes);
    return plan.threads;
}

constexpr Road kRoads[] = {Road::kWhole, Road::kPieces, Road::kStored, Road::kStoredPlanes};
constexpr int kThreads[] = {1, 3, 6, 8};

TEST(PlannedMemory, EveryRoadOfEveryFactoryLookHoldsNoMoreThanItsPlanOnAnyThreads) {
    if (pipelines_test::SourceDataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "counted in the normal build";
#endif
    IntRect const layer(0, 0, 360, 240);
    velmo::test::PoolThreads const pool(std::ranges::max(kThreads));
    Image<unsigned char> const photo = PatternImage<unsigned char>(imaging_test::Rgb(), layer);
    int stored = 0;
    int mostStoredThreads = 0;
    pipelines_test::EachFactoryLook(
        [&](QString const& name, int kind, FilterParameters const& parameters) {
            SCOPED_TRACE(name.toStdString());
            NeverAbort never;
            RenderParameters<unsigned char> params =
                pipelines_test::LayerRecord<unsigned char>(parameters, never, layer, 1234);
            params.input = std::make_shared<Image<unsigned char>>(photo.organization, layer);
            params.input->buffer.CopyFrom(layer, photo.buffer);
            SharedParameters<unsigned char> lists;
            FilmLook<unsigned char> const look = pipelines_test::FactoryLook(kind, params, lists);
            for (int threads : kThreads) {
                for (Road road : kRoads) {
                    int const ran = ExpectRoadWithinPlan(look, params, road, threads);
                    if (ran > 0 && road == Road::kStored && threads == 1) ++stored;
                    if (road == Road::kStoredPlanes) {
                        mostStoredThreads = std::max(mostStoredThreads, ran);
                    }
                }
            }
        });
    // The store with no plane in memory is taken on one thread, and with
    // planes in memory on as many as named.
    EXPECT_GE(stored, 10);
    EXPECT_EQ(mostStoredThreads, std::ranges::max(kThreads));
}

// Far-reaching looks on a photo tall enough that sharpening works it in bands
// of rows, each blurred over its reach.
TEST(PlannedMemory, EveryRoadOfAFarLookHoldsNoMoreThanItsPlanOnAnyThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "counted in the normal build";
#endif
    IntRect const layer(0, 0, 240, 2700);
    velmo::test::PoolThreads const pool(std::ranges::max(kThreads));
    int mostStoredThreads = 0;
    FilterParameters every = pipelines_test::FarLook(1.0);
    every.SetParameter("CFbr"_key, 60.0);
    every.SetParameter("CFsa"_key, 80.0);
    every.SetParameter("CFlb"_key, 30);
    every.SetParameter("DSst"_key, 40);
    MultipleLayers const layers;
    for (FilterParameters const& parameters : {pipelines_test::FarLook(1.0), every}) {
        NeverAbort never;
        RenderParameters<unsigned char> params =
            pipelines_test::LayerRecord<unsigned char>(parameters, never, layer, 7);
        params.input = std::make_shared<Image<unsigned char>>(
            PatternImage<unsigned char>(imaging_test::Rgb(), layer));
        FilmLook<unsigned char> const look = pipelines_test::SteppedLook(params, layers);
        for (int threads : kThreads) {
            for (Road road : kRoads) {
                int const ran = ExpectRoadWithinPlan(look, params, road, threads);
                EXPECT_GT(ran, 0);
                if (road == Road::kStoredPlanes) {
                    mostStoredThreads = std::max(mostStoredThreads, ran);
                }
            }
        }
    }
    // Its store with planes in memory runs on more threads than one.
    EXPECT_GE(mostStoredThreads, 3);
}

}  // namespace
