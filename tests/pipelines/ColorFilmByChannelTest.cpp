#include <gtest/gtest.h>

#include <memory>

#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/SteppedLook.h"

// A block whose only steps that read neighbours blur each channel apart is
// worked out one channel at a time, and comes out exactly as it does with
// every channel of the working image held at once.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Samples;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderedBlock;
using pipelines_test::SteppedLook;

struct ChannelCase {
    char const* label;
    // Below 1, halation and the blur are narrow enough for the direct kernel.
    double downscale;
    double sharpen;
    // Without grain, every step after the blurs works within each channel,
    // and each channel is blended into the block as it is finished.
    double grain;
};

void PrintTo(ChannelCase const& c, std::ostream* os) {
    *os << c.label;
}

class ByChannel : public testing::TestWithParam<ChannelCase> {
protected:
    template <class T>
    void Check() {
        ChannelCase const& c = GetParam();
        // Steps that mix the channels of a pixel act before the blur (vignette,
        // colour filter) and after it (grain, where there is some).
        FilterParameters parameters = NeutralLook();
        parameters.SetParameter("EXva"_key, 40.0);
        parameters.SetParameter("CFfd"_key, 30.0);
        parameters.SetParameter("CSbg"_key, -40.0);
        parameters.SetParameter("IRho"_key, 80);
        parameters.SetParameter("IRhg"_key, 60.0);
        parameters.SetParameter("CFbo"_key, 70.0);
        parameters.SetParameter("CFbr"_key, 40.0);
        parameters.SetParameter("CFlb"_key, 60);
        parameters.SetParameter("CFsa"_key, c.sharpen);
        parameters.SetParameter("CGst"_key, c.grain);
        MultipleLayers layers;
        NeverAbort never;
        IntRect const layer(0, 0, 240, 180);
        RenderParameters<T> params = LayerRecord<T>(parameters, never, layer, 9);
        params.downscale = c.downscale;
        // Bright enough in places to glow.
        params.input = std::make_shared<Image<T>>(PatternImage<T>(imaging_test::Rgb(), layer));
        IntRect const block(100, 70, 140, 110);
        // The working image ends inside the layer on the left and the right.
        ASSERT_LT(SteppedLook(params, layers).Reach(), 100);

        auto const byChannel = RenderedBlock(params, layers, imaging_test::Rgb(), block, false);
        EXPECT_EQ(byChannel, RenderedBlock(params, layers, imaging_test::Rgb(), block, false, true))
            << c.label;
        EXPECT_NE(byChannel, Samples(PatternImage<T>(imaging_test::Rgb(), block))) << c.label;

        // Sharpening mixes channels, and alpha weighs the colours: both keep
        // the whole image.
        auto heldByChannel = [&](PixelOrganization const& layout) {
            RenderParameters<T> record = params;
            record.input = std::make_shared<Image<T>>(PatternImage<T>(layout, layer));
            return PlanBlock(SteppedLook(record, layers), record, block, std::size_t{1} << 40)
                .byChannel;
        };
        EXPECT_EQ(heldByChannel(imaging_test::Rgb()), c.sharpen == 0.0) << c.label;
        EXPECT_FALSE(heldByChannel(imaging_test::Rgba())) << c.label;
    }
};

TEST_P(ByChannel, GivesTheBlockOfTheWholeWorkingImage) {
    Check<unsigned char>();
    Check<unsigned short>();
    Check<float>();
}

INSTANTIATE_TEST_SUITE_P(Table, ByChannel,
                         testing::Values(ChannelCase{"RecursiveBlurs", 1.0, 0.0, 60.0},
                                         ChannelCase{"DirectBlurs", 6.0, 0.0, 60.0},
                                         ChannelCase{"SharpenedWhole", 1.0, 40.0, 60.0},
                                         ChannelCase{"EachChannelFinished", 1.0, 0.0, 0.0}));

}  // namespace
