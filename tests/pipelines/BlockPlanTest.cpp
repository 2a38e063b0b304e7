#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "framework/ParameterKey.h"
#include "imaging/GaussianBlur.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/SteppedLook.h"
#include "support/PoolThreads.h"

// A block is cut by its memory only as far as its pieces do not work out the
// margin the look reads around them over and over: a look that reads far is
// cut into few pieces, or none, at any width its sliders offer, holds no more
// than its plan counts, and its pixels are those of the whole block.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Samples;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderBlock;
using pipelines_test::SteppedLook;

struct ReachCase {
    char const* label;
    double spread;
    double blurRadius;
    // Every piece would work out the whole layer: cutting saves nothing.
    bool whole;
};

void PrintTo(ReachCase const& c, std::ostream* os) {
    *os << c.label;
}

class FarReach : public testing::TestWithParam<ReachCase> {
protected:
    // Halation at a spread, film blur and sharpening: the glow reads far,
    // sharpening mixes the channels, so the block is held whole in pieces.
    FilterParameters Look() const {
        FilterParameters parameters = NeutralLook();
        parameters.SetParameter("IRho"_key, 60);
        parameters.SetParameter("IRhg"_key, GetParam().spread);
        parameters.SetParameter("CFbo"_key, 40);
        parameters.SetParameter("CFbr"_key, GetParam().blurRadius);
        parameters.SetParameter("CFsa"_key, 50.0);
        return parameters;
    }

    IntRect const layer{0, 0, 1200, 800};
    MultipleLayers const layers;
};

double Area(IntRect const& rect) {
    return static_cast<double>(rect.Width()) * rect.Height();
}

TEST_P(FarReach, IsCutOnlyWhileThePiecesWorkAtMostTwiceTheBlock) {
    FilterParameters const parameters = Look();
    NeverAbort never;
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 3);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.threads = 3;
    velmo::test::PoolThreads const pool(params.threads);
    FilmLook<unsigned char> const look = SteppedLook(params, layers);

    // Far less memory than the whole block takes: before the cut was bounded
    // by the work, a far-reaching look was cut to the smallest pieces, each
    // working out nearly the whole layer.
    BlockPlan const plan = PlanBlock(look, params, layer, 1);
    double worked = 0.0;
    for (IntRect const& piece : plan.pieces) worked += Area(WorkingArea(look, params, piece));
    EXPECT_LE(worked, kWorkAtMost * Area(WorkingArea(look, params, layer)));
    EXPECT_GT(plan.bytes, 1u);
    EXPECT_EQ(plan.pieces.size() == 1, GetParam().whole);

    // Cut so, it holds no more than its plan counts.
    std::vector<std::vector<unsigned char>> rendered;
    for (std::size_t most : {std::size_t{0}, std::size_t{1}}) {
        params.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
        host_reset_most_in_use();
        std::size_t const before = host_in_use_bytes();
        RenderBlock(params, look, layer, params.threads, most);
        if (most == 1) {
            EXPECT_LE(host_most_in_use_bytes() - before, plan.bytes);
        }
        rendered.push_back(Samples(*params.output));
    }
    EXPECT_EQ(rendered[1], rendered[0]);
}

INSTANTIATE_TEST_SUITE_P(Table, FarReach,
                         testing::Values(ReachCase{"DefaultSpread", 20.0, 5.0, false},
                                         ReachCase{"SlidersEnd", 100.0, 5.0, false},
                                         ReachCase{"BothSlidersEnds", 100.0, 100.0, true}),
                         [](testing::TestParamInfo<ReachCase> const& info) {
                             return info.param.label;
                         });

struct WidestCase {
    char const* label;
    std::vector<std::pair<int, double>> widths;
    // The resize last: its picture is made a few rows at a time as the block
    // is finished, so cutting would save nothing and the block is worked once.
    bool workedOnce = false;
};

void PrintTo(WidestCase const& c, std::ostream* os) {
    *os << c.label;
}

class FarReachOnAPhoto : public testing::TestWithParam<WidestCase> {};

// On a 24-megapixel photo, computed without rendering: a look that reads so
// far that its pieces work out most of the photo holds its working image of
// every channel over what a piece reads, and beside it at most half as much
// again (a channel's scratch, sharpening's band of rows) and the lines each
// thread's blur holds with its buffers' pages, not two bands of sharpening's
// rows nor a copy of the resized picture.
TEST_P(FarReachOnAPhoto, HoldsBesideItsWorkingImageAtMostHalfAsMuchAgain) {
    IntRect const layer(0, 0, 6000, 4000);
    FilterParameters parameters = NeutralLook();
    parameters.SetParameter("IRho"_key, 60);
    parameters.SetParameter("CFbo"_key, 40);
    parameters.SetParameter("CFsa"_key, 100.0);
    for (auto const& [key, width] : GetParam().widths) parameters.SetParameter(key, width);
    NeverAbort never;
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 3);
    // Never written: its pages are not taken.
    params.input = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
    params.threads = 3;
    velmo::test::PoolThreads const pool(params.threads);
    MultipleLayers const layers;
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    BlockPlan const plan = PlanBlock(look, params, layer, WorkingBytesAtMost(layer));
    double largest = 0.0;
    for (IntRect const& piece : plan.pieces) {
        largest = std::max(largest, Area(WorkingArea(look, params, piece)));
    }
    double const working = largest * 3 * sizeof(float);
    EXPECT_GT(largest, Area(layer) / 2);
    EXPECT_LE(static_cast<double>(plan.bytes), 1.51 * working);
    if (GetParam().workedOnce) {
        EXPECT_EQ(plan.pieces.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FarReachOnAPhoto,
    testing::Values(
        WidestCase{"GlowAtItsWidest", {{"IRhg"_key, 100.0}}},
        WidestCase{"BlurAtItsWidest", {{"CFbr"_key, 100.0}}},
        WidestCase{"EveryWidthAtItsEnd",
                   {{"IRhg"_key, 100.0}, {"CFbr"_key, 100.0}, {"CFsr"_key, 100.0}}},
        WidestCase{
            "AndTheResizeAtHalf",
            {{"IRhg"_key, 100.0}, {"CFbr"_key, 100.0}, {"CFsr"_key, 100.0}, {"IMrs"_key, 0.5}},
            true},
        WidestCase{
            "AndTheResizeEnlarging",
            {{"IRhg"_key, 100.0}, {"CFbr"_key, 100.0}, {"CFsr"_key, 100.0}, {"IMrs"_key, 1.5}},
            true}),
    [](testing::TestParamInfo<WidestCase> const& info) { return info.param.label; });

}  // namespace

namespace {

// A resize, grain and tone give the same pixels however a block is cut: on a
// 24-megapixel photo it is cut below its budget while the pieces work out
// little more than the block, so that its pieces take fewer new pages, and
// a look that blurs is cut no further than its budget asks.
TEST(CheapCuts, ALookThatGivesItsPixelsAnywhereIsCutBelowItsBudgetWhileThatCostsLittle) {
    IntRect const layer(0, 0, 6000, 4000);
    velmo::test::PoolThreads const pool(4);
    NeverAbort never;
    MultipleLayers const layers;
    auto const plan = [&](FilterParameters const& parameters, double& worked) {
        RenderParameters<unsigned char> params =
            LayerRecord<unsigned char>(parameters, never, layer, 3);
        params.input = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
        params.threads = 4;
        FilmLook<unsigned char> const look = SteppedLook(params, layers);
        BlockPlan const planned = PlanBlock(look, params, layer, WorkingBytesAtMost(layer));
        worked = 0.0;
        for (IntRect const& piece : planned.pieces) {
            worked += Area(WorkingArea(look, params, piece));
        }
        return planned;
    };
    FilterParameters resized = NeutralLook();
    resized.SetParameter("IMrs"_key, 0.84);
    resized.SetParameter("CGst"_key, 60.0);
    double worked = 0.0;
    BlockPlan const cut = plan(resized, worked);
    EXPECT_GE(cut.pieces.size(), 8u);
    EXPECT_LE(cut.bytes, WorkingBytesAtMost(layer) / 4);
    EXPECT_LE(worked, 1.25 * Area(layer));

    FilterParameters sharpened = resized;
    sharpened.SetParameter("CFsa"_key, 60.0);
    BlockPlan const budget = plan(sharpened, worked);
    EXPECT_LE(budget.pieces.size(), 4u);
    EXPECT_GT(budget.bytes, WorkingBytesAtMost(layer) / 2);
}

}  // namespace

namespace {

// The look's step, but for the lines its recursive blur holds on every
// thread, which it does not declare.
class WithoutBlurLines : public pipelines_test::Redeclared {
public:
    explicit WithoutBlurLines(std::shared_ptr<FilmOperation const> operation)
        : Redeclared(std::move(operation), false, false) {}
    Memory WorkingMemory(PixelOrganization const& layout) const override {
        Memory memory = Redeclared::WorkingMemory(layout);
        memory.blurSigma = 0.0;
        return memory;
    }
};

struct BlurLinesCase {
    char const* label;
    int key;
    bool alpha;
};

void PrintTo(BlurLinesCase const& c, std::ostream* os) {
    *os << c.label;
}

class BlurLines : public testing::TestWithParam<BlurLinesCase> {};

// The recursive blur's filter of every thread holds its lines and six sigmas
// of margin before and after them: with the glow or the film blur at its
// slider's end, on many threads, they weigh as much as the working image
// does. The plan counts them on every thread, on the whole working image
// (with alpha) as a channel at a time (without).
TEST_P(BlurLines, AFarReachingBlursPlanCountsTheLinesOfEveryThread) {
    IntRect const layer(0, 0, 1200, 800);
    FilterParameters parameters = NeutralLook();
    parameters.SetParameter("IRho"_key, 60);
    parameters.SetParameter("CFbo"_key, 40);
    parameters.SetParameter(GetParam().key, 100.0);
    PixelOrganization const layout = GetParam().alpha ? imaging_test::Rgba() : imaging_test::Rgb();
    NeverAbort never;
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 3);
    params.input = std::make_shared<Image<unsigned char>>(layout, layer);
    params.threads = 32;
    // A plan counts the threads the pool runs: as many as the render asks.
    velmo::test::PoolThreads const pool(params.threads);
    MultipleLayers const layers;
    FilmLook<unsigned char> const look = SteppedLook(params, layers);
    FilmLook<unsigned char> unlined = look;
    double sigma = 0.0;
    for (FilmStep& step : unlined.steps) {
        double const stepSigma = step.operation->WorkingMemory(layout).blurSigma;
        if (stepSigma <= 0.0) continue;
        sigma = std::max(sigma, stepSigma);
        step.operation = std::make_shared<WithoutBlurLines>(step.operation);
    }
    ASSERT_GT(sigma, 10.0);

    BlockPlan const plan = PlanBlock(look, params, layer, kNoCeiling);
    BlockPlan const withoutLines = PlanBlock(unlined, params, layer, kNoCeiling);
    ASSERT_EQ(plan.pieces.size(), 1u);
    ASSERT_EQ(withoutLines.pieces.size(), 1u);
    EXPECT_EQ(plan.byChannel, !GetParam().alpha);
    std::size_t const lines =
        static_cast<std::size_t>(params.threads) *
        GaussianBlurThreadBytes(WorkingArea(look, params, layer), sigma, true);
    EXPECT_GE(lines, Area(layer) * sizeof(float));
    EXPECT_GE(plan.bytes, withoutLines.bytes + lines)
        << "counted " << plan.bytes << " bytes, " << withoutLines.bytes << " without the lines";
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlurLines,
    testing::Values(BlurLinesCase{"GlowByChannel", "IRhg"_key, false},
                    BlurLinesCase{"GlowOnTheWholeImage", "IRhg"_key, true},
                    BlurLinesCase{"FilmBlurByChannel", "CFbr"_key, false},
                    BlurLinesCase{"FilmBlurOnTheWholeImage", "CFbr"_key, true}),
    [](testing::TestParamInfo<BlurLinesCase> const& info) { return info.param.label; });

}  // namespace
