#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "pipelines/SteppedLook.h"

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

// Held to less than its working image takes, the block is worked a channel
// at a time through the glow and the blur, in pieces, or, without the
// resize, on its working image held in a store, and gives the pixels of the
// whole working image; its progress only grows, to where it ends whole.
TEST_P(MemoryCeiling, AFarLookOverTheRoomIsCutFurtherAndGivesItsPixels) {
    FilterParameters const parameters = FarLook(GetParam());
    NeverAbort never;
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.threads = 3;
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    std::size_t const most = WorkingBytesAtMost(layer);
    BlockPlan const whole = PlanBlock(look, params, layer, most);
    ASSERT_TRUE(whole.fits);
    ASSERT_FALSE(whole.wholeFrom);
    ASSERT_EQ(whole.pieces.size(), 1u);

    std::size_t const ceiling = whole.bytes * 2 / 3;
    BlockPlan const cut = PlanBlock(look, params, layer, most, ceiling);
    EXPECT_TRUE(cut.fits);
    EXPECT_LE(cut.bytes, ceiling);
    // Without the resize among its far steps the store takes it whole.
    EXPECT_EQ(cut.stored, GetParam() == 1.0);
    if (!cut.stored) {
        EXPECT_TRUE(cut.wholeFrom);
        EXPECT_GT(cut.pieces.size(), 1u);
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

// A look that reads less far is cut further than the work it costs would
// have it cut within its budget, to fit the room, where its working image
// is not held in a store (the disc cannot take its planes): on few threads
// the store would fit it whole.
TEST(MemoryCeilingPlan, ANearerLookIsCutPastItsWorkBound) {
    FilterParameters parameters = NeutralLook();
    parameters.SetParameter("CFbo"_key, 60);
    parameters.SetParameter("CFbr"_key, 10.0);
    parameters.SetParameter("CFsa"_key, 60.0);
    parameters.SetParameter("CFsr"_key, 5.0);
    NeverAbort never;
    IntRect const layer(0, 0, 1600, 1200);
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
    params.threads = 3;
    MultipleLayers const layers;
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    BlockPlan const budget = PlanBlock(look, params, layer, 1);
    ASSERT_TRUE(budget.fits);
    BlockPlan const cut = PlanBlock(look, params, layer, 1, budget.bytes / 2, false);
    EXPECT_TRUE(cut.fits);
    EXPECT_LE(cut.bytes, budget.bytes / 2);
    EXPECT_GT(cut.pieces.size(), budget.pieces.size());
    double worked = 0.0;
    for (IntRect const& piece : cut.pieces) {
        IntRect const area = WorkingArea(look, params, piece);
        worked += static_cast<double>(area.Width()) * area.Height();
    }
    EXPECT_GT(worked, kWorkAtMost * layer.Width() * layer.Height());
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
