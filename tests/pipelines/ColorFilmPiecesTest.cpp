#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/LookBuilders.h"
#include "pipelines/SteppedLook.h"

// A block whose working images would take more than its task may hold is
// worked in pieces, one after the other: its pixels come out as they do from
// the whole block, and its progress ends where it did.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Samples;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderBlock;
using pipelines_test::SteppedLook;

struct PiecesCase {
    char const* label;
    double resize;
    double sharpen;
    // With the resize among the blurs, the block is held a channel at a time
    // only to save memory.
    bool channelsToSaveMemory;
    // Every step after the blurs works within each channel: each channel is
    // blended into the block in turn.
    bool finishedByChannel;
    // The Black and White look in place of the Color Film steps: one gray
    // channel, toned into the block.
    bool blackAndWhite = false;
};

void PrintTo(PiecesCase const& c, std::ostream* os) {
    *os << c.label;
}

struct Rendered {
    std::vector<double> samples;
    std::vector<double> progress;
};

class Pieces : public testing::TestWithParam<PiecesCase> {
protected:
    FilterParameters Look() const {
        PiecesCase const& c = GetParam();
        FilterParameters parameters = NeutralLook();
        parameters.SetParameter("EXva"_key, 40.0);
        parameters.SetParameter("CFbo"_key, 70.0);
        parameters.SetParameter("CFbr"_key, 40.0);
        parameters.SetParameter("CFsa"_key, c.sharpen);
        parameters.SetParameter("IMrs"_key, c.resize);
        return parameters;
    }

    template <class T>
    FilmLook<T> MakeLook(RenderRecord<T> const& record) const {
        return GetParam().blackAndWhite ? BlackAndWhiteLook(record) : SteppedLook(record, layers);
    }

    template <class T>
    Rendered Render(RenderParameters<T>& params, std::size_t most, int threads = 3) {
        params.output = std::make_shared<Image<T>>(imaging_test::Rgb(), block);
        imaging_test::LockedRecordingSink recorder;
        RenderBlock(params, MakeLook(params), block, threads, most, &recorder);
        Rendered r;
        for (T v : Samples(*params.output)) r.samples.push_back(static_cast<double>(v));
        r.progress = recorder.reports;
        return r;
    }

    template <class T>
    void Check() {
        PiecesCase const& c = GetParam();
        FilterParameters const parameters = Look();
        NeverAbort never;
        RenderParameters<T> params = LayerRecord<T>(parameters, never, layer, 5);
        params.input = std::make_shared<Image<T>>(PatternImage<T>(imaging_test::Rgb(), layer));

        // Nothing a test image takes comes near the default bound.
        Rendered const whole = Render(params, 0);
        Rendered const pieces = Render(params, 1);

        auto const plan = PlanBlock(MakeLook(params), params, block, 1);
        EXPECT_GE(plan.pieces.size(), 4u) << c.label;
        EXPECT_EQ(plan.channelsToSaveMemory, c.channelsToSaveMemory) << c.label;
        EXPECT_EQ(plan.finishedByChannel, c.finishedByChannel) << c.label;

        EXPECT_EQ(pieces.samples, whole.samples) << c.label;
        std::vector<double> untouched;
        for (T v : Samples(PatternImage<T>(imaging_test::Rgb(), block))) {
            untouched.push_back(static_cast<double>(v));
        }
        EXPECT_NE(whole.samples, untouched) << c.label;

        ASSERT_FALSE(pieces.progress.empty());
        ASSERT_FALSE(whole.progress.empty());
        EXPECT_DOUBLE_EQ(pieces.progress.back(), whole.progress.back()) << c.label;
        // One piece after the other, the progress only grows (on one thread
        // the reports come in the order they are made).
        Rendered const serial = Render(params, 1, 1);
        EXPECT_TRUE(std::is_sorted(serial.progress.begin(), serial.progress.end())) << c.label;
    }

    IntRect const layer{0, 0, 600, 400};
    IntRect const block{40, 30, 560, 330};
    // The picture layers the looks draw (none): they read them as they work.
    MultipleLayers const layers;
};

TEST_P(Pieces, GiveTheWholeBlocksPixels) {
    Check<unsigned char>();
    Check<unsigned short>();
    Check<float>();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pieces,
    testing::Values(PiecesCase{"BlurByChannel", 1.0, 0.0, false, true},
                    PiecesCase{"BlurThenShrink", 0.5, 0.0, true, true},
                    PiecesCase{"SharpenedThenEnlarged", 1.5, 40.0, false, false},
                    PiecesCase{"BlackAndWhiteBlurred", 1.0, 0.0, false, false, true}));

}  // namespace
