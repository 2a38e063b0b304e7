#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "pipelines/SteppedLook.h"
#include "support/PoolThreads.h"

// A block's work is held to the room the process has before its first
// pixel: a plan over it is cut further, its far-reaching blurs worked a
// channel at a time where the whole working image would not fit, and a block
// that no cut fits is refused at once, with words that say why.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Samples;
using pipelines_test::FarLook;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::SteppedLook;

struct Rendered {
    std::vector<unsigned char> samples;
    std::vector<double> progress;
};

class MemoryCeiling : public testing::TestWithParam<double> {
protected:
    Rendered Render(RenderParameters<unsigned char>& params, std::optional<MemoryRoom> room,
                    int threads = 3) {
        params.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
        params.threads = threads;
        Image<unsigned char> pixels(*params.output, layer);
        imaging_test::LockedRecordingSink sink;
        DriveLook(SteppedLook(params, layers), params, pixels, sink, 0, room);
        return {Samples(*params.output), sink.reports};
    }

    IntRect const layer{0, 0, 320, 240};
    MultipleLayers const layers;
};

// The most work a plan cut to fit may do: twice what the plan under no room
// on its threads does, as the plan weighs it (PiecesWork).
template <class T>
double WorkBound(FilmLook<T> const& look, RenderParameters<T> params, BlockPlan const& cut) {
    params.threads = cut.threads;
    BlockPlan const uncut =
        PlanBlock(look, params, params.scaledLayerRect, WorkingBytesAtMost(params.scaledLayerRect));
    return kWorkAtMost * PiecesWork(look, params, uncut);
}

// Held to less than its working image takes, the block is worked on its
// working image held in a store or, with the resize among its far steps, on
// the road of least work within twice the uncut render's that the room has
// (a channel at a time through the glow and the blur, or in pieces), and
// gives the pixels of the whole working image; its progress only grows, to
// where it ends whole.
TEST_P(MemoryCeiling, AFarLookOverTheRoomIsCutFurtherAndGivesItsPixels) {
    FilterParameters const parameters = FarLook(GetParam());
    NeverAbort never;
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.threads = 3;
    // The plans are those of three threads on any machine.
    velmo::test::PoolThreads const pool(params.threads);
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    std::size_t const most = WorkingBytesAtMost(layer);
    BlockPlan const whole = PlanBlock(look, params, layer, most);
    ASSERT_TRUE(whole.fits);
    ASSERT_FALSE(whole.wholeFrom);
    ASSERT_EQ(whole.pieces.size(), 1u);

    // Without the resize among its far steps the store takes it whole; with
    // it, the least any plan within the work bound holds.
    bool const storable = GetParam() == 1.0;
    std::size_t const ceiling =
        storable ? whole.bytes * 2 / 3 : PlanBlock(look, params, layer, most, 1).bytes;
    ASSERT_LT(ceiling, whole.bytes);
    BlockPlan const cut = PlanBlock(look, params, layer, most, ceiling);
    EXPECT_TRUE(cut.fits);
    EXPECT_LE(cut.bytes, ceiling);
    EXPECT_EQ(cut.stored, storable);
    if (!cut.stored) {
        EXPECT_TRUE(cut.wholeFrom || cut.pieces.size() > 1);
        EXPECT_LE(PiecesWork(look, params, cut), WorkBound(look, params, cut));
    }

    Rendered const wide = Render(params, std::nullopt);
    host_reset_most_in_use();
    std::size_t const before = host_in_use_bytes();
    Rendered const held = Render(params, MemoryRoom{ceiling});
    EXPECT_LE(host_most_in_use_bytes() - before, ceiling + layer.Width() * layer.Height() * 3);
    EXPECT_EQ(held.samples, wide.samples);
    ASSERT_FALSE(held.progress.empty());
    EXPECT_DOUBLE_EQ(held.progress.back(), wide.progress.back());
    // On one thread the reports come in the order they are made.
    Rendered const serial = Render(params, MemoryRoom{ceiling}, 1);
    EXPECT_EQ(serial.samples, wide.samples);
    EXPECT_TRUE(std::is_sorted(serial.progress.begin(), serial.progress.end()));
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryCeiling, testing::Values(1.0, 0.8, 1.25));

// A blank photo's block of 1600 x 1200 to plan a look of `parameters` for,
// the pool's threads as many as the render asks (up to 8): a plan counts
// the threads the pool runs.
struct LargeBlock {
    explicit LargeBlock(FilterParameters const& parameters)
        : params(LayerRecord<unsigned char>(parameters, never, layer, 7)) {
        params.input = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
    }

    NeverAbort never;
    IntRect const layer{0, 0, 1600, 1200};
    RenderParameters<unsigned char> params;
    MultipleLayers const layers;
    velmo::test::PoolThreads const pool{8};
};

// A look the room does not hold whole is never cut so far that its pieces
// work more than twice what the uncut render works, counting what each piece
// costs beyond its working area on its threads: where the disc cannot take
// its planes, a room that no such cut fits is refused with the least room
// one fits (the block would need that), and with the disc the store takes
// it, one piece.
TEST(MemoryCeilingPlan, ACutPastTheWorkBoundIsNotTakenButRefusedWithTheRoomOneWithinNeeds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Under the checkers a buffer is the heap's, counted at its size rather
    // than its mapped length, which moves the figures the test draws its
    // rooms from; the plans are the same code in the normal build.
    GTEST_SKIP() << "planned in the normal build";
#endif
    FilterParameters parameters = NeutralLook();
    parameters.SetParameter("CFbo"_key, 60);
    parameters.SetParameter("CFbr"_key, 10.0);
    parameters.SetParameter("CFsa"_key, 60.0);
    parameters.SetParameter("CFsr"_key, 5.0);
    LargeBlock block(parameters);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        block.params.threads = threads;
        FilmLook<unsigned char> const look = SteppedLook(block.params, block.layers);
        std::size_t const most = WorkingBytesAtMost(block.layer);
        BlockPlan const uncut = PlanBlock(look, block.params, block.layer, most);
        ASSERT_TRUE(uncut.fits);
        bool refused = false;
        for (std::size_t part : {2, 3, 4, 6, 8, 12, 16}) {
            SCOPED_TRACE(part);
            std::size_t const ceiling = uncut.bytes / part;
            BlockPlan const cut = PlanBlock(look, block.params, block.layer, most, ceiling, false);
            if (cut.fits) {
                EXPECT_LE(cut.bytes, ceiling);
                EXPECT_LE(PiecesWork(look, block.params, cut), WorkBound(look, block.params, cut));
                continue;
            }
            refused = true;
            EXPECT_GT(cut.bytes, ceiling);
            // The figure is one a plan within the bound fits, and the least.
            BlockPlan const needed =
                PlanBlock(look, block.params, block.layer, most, cut.bytes, false);
            EXPECT_TRUE(needed.fits);
            EXPECT_LE(PiecesWork(look, block.params, needed),
                      WorkBound(look, block.params, needed));
            EXPECT_FALSE(
                PlanBlock(look, block.params, block.layer, most, cut.bytes - 1, false).fits);
            // A store is the cheaper shape that room takes.
            BlockPlan const stored = PlanBlock(look, block.params, block.layer, most, ceiling);
            if (stored.fits) {
                EXPECT_TRUE(stored.stored);
                EXPECT_EQ(stored.pieces.size(), 1u);
            }
        }
        EXPECT_TRUE(refused);
    }
}

// Pieces cut to fit the room cost more processor time than a store's bands
// on fewer threads: a room that the store fits on some number of threads
// takes it, and pieces only where it fits on none.
TEST(MemoryCeilingPlan, AStoreOnFewerThreadsGoesBeforePiecesCutToFitOnMore) {
    FilterParameters parameters = NeutralLook();
    parameters.SetParameter("CFsa"_key, 100.0);
    parameters.SetParameter("CFsr"_key, 60.0);
    LargeBlock block(parameters);
    std::size_t const most = WorkingBytesAtMost(block.layer);
    auto const planOn = [&](int threads, std::size_t ceiling, bool mayStore) {
        block.params.threads = threads;
        return PlanBlock(SteppedLook(block.params, block.layers), block.params, block.layer, most,
                         ceiling, mayStore);
    };
    BlockPlan const uncut = planOn(8, kNoCeiling, true);
    int storedOnFewer = 0;
    for (std::size_t part = 2; part <= 64; ++part) {
        SCOPED_TRACE(part);
        std::size_t const ceiling = uncut.bytes / part;
        BlockPlan const plan = planOn(8, ceiling, true);
        BlockPlan const cut = planOn(8, ceiling, false);
        if (plan.fits && !plan.stored) {
            for (int threads = 1; threads < 8; ++threads) {
                BlockPlan const fewer = planOn(threads, ceiling, true);
                EXPECT_FALSE(fewer.fits && fewer.stored) << threads;
            }
        }
        if (plan.fits && plan.stored && plan.threads < 8 && cut.fits && cut.threads == 8) {
            ++storedOnFewer;
        }
    }
    EXPECT_GT(storedOnFewer, 0);
}

// Where no cut fits the room, the plan says so with the least it would hold,
// and the block is refused before its first pixel, in words that give both.
TEST(MemoryCeilingPlan, ABlockNoCutFitsIsRefusedAtOnceAndSaysWhy) {
    FilterParameters const parameters = FarLook(1.0);
    NeverAbort never;
    IntRect const layer(0, 0, 320, 240);
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.threads = 3;
    velmo::test::PoolThreads const pool(params.threads);
    MultipleLayers const layers;
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    std::size_t const most = WorkingBytesAtMost(layer);
    BlockPlan const whole = PlanBlock(look, params, layer, most);
    // Half of what the plan holding least holds, on one thread and stored
    // if need be: less than any plan holds.
    std::size_t const room = PlanBlock(look, params, layer, most, 1).bytes / 2;
    BlockPlan const none = PlanBlock(look, params, layer, most, room);
    EXPECT_FALSE(none.fits);
    EXPECT_GT(none.bytes, room);
    EXPECT_LT(none.bytes, whole.bytes);

    for (MemoryRoom::Bound bound : {MemoryRoom::Bound::kMachine, MemoryRoom::Bound::kGroup,
                                    MemoryRoom::Bound::kAddressSpace, MemoryRoom::Bound::kData}) {
        params.output = std::make_shared<Image<unsigned char>>(
            PatternImage<unsigned char>(imaging_test::Rgb(), layer));
        Image<unsigned char> pixels(*params.output, layer);
        imaging_test::RecordingSink sink;
        try {
            DriveLook(look, params, pixels, sink, 0,
                      MemoryRoom{room, bound, std::size_t{3} << 30, 0, room});
            ADD_FAILURE() << "rendered";
        } catch (RenderRefusedException const& refused) {
            QString const& why = refused.why;
            EXPECT_TRUE(why.contains(QStringLiteral("MB"))) << why.toStdString();
            EXPECT_EQ(why.contains(QStringLiteral("address-space")),
                      bound == MemoryRoom::Bound::kAddressSpace)
                << why.toStdString();
            EXPECT_EQ(why.contains(QStringLiteral("data-size")), bound == MemoryRoom::Bound::kData)
                << why.toStdString();
            // The group's limit is named where it bounds the room.
            EXPECT_EQ(why.contains(QStringLiteral("control group (3.2 GB)")),
                      bound == MemoryRoom::Bound::kGroup)
                << why.toStdString();
        }
        EXPECT_EQ(Samples(*params.output),
                  Samples(PatternImage<unsigned char>(imaging_test::Rgb(), layer)));
        EXPECT_TRUE(sink.reports.empty());
    }
}

}  // namespace
