#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/SteppedLook.h"

// The resize, where it is the last step that reads neighbours of a look
// held whole, makes the rows of its picture apart from the working image as
// the block is finished: the pixels are those of the picture made on the
// working image, and the plan holds no copy of the picture.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderedBlock;
using pipelines_test::SteppedLook;

struct ApartCase {
    char const* label;
    double resize;
    // Grain and the picture layers are worked on the rows the resize makes.
    double grain;
};

void PrintTo(ApartCase const& c, std::ostream* os) {
    *os << c.label;
}

class ResizedApart : public testing::TestWithParam<ApartCase> {
protected:
    template <class T>
    void Check() {
        ApartCase const& c = GetParam();
        // The blur's scratch is one channel: what the resize makes would be
        // the most it holds. With memory to spare, the working image is
        // held whole.
        FilterParameters parameters = NeutralLook();
        parameters.SetParameter("EXva"_key, 40.0);
        parameters.SetParameter("CFbo"_key, 60.0);
        parameters.SetParameter("CFbr"_key, 20.0);
        parameters.SetParameter("IMrs"_key, c.resize);
        parameters.SetParameter("CGst"_key, c.grain);
        MultipleLayers const layers;
        NeverAbort never;
        IntRect const layer(0, 0, 240, 180);
        RenderParameters<T> params = LayerRecord<T>(parameters, never, layer, 11);
        params.input = std::make_shared<Image<T>>(PatternImage<T>(imaging_test::Rgb(), layer));
        IntRect const block(30, 20, 200, 170);

        BlockPlan const apart = PlanBlock(SteppedLook(params, layers), params, block, 1u << 30);
        BlockPlan const whole =
            PlanBlock(SteppedLook(params, layers, false, true), params, block, 1u << 30);
        ASSERT_TRUE(apart.finishesApart);
        ASSERT_FALSE(whole.finishesApart);
        // The picture's copy of the block, every channel, is not held: the
        // blur's scratch is the most beside the working image.
        EXPECT_LT(apart.bytes, whole.bytes) << c.label;

        // Rendered from the working image a few rows at a time, on three
        // threads, against the picture made on the working image.
        auto const rows = RenderedBlock(params, layers, imaging_test::Rgb(), block, false);
        EXPECT_EQ(rows, RenderedBlock(params, layers, imaging_test::Rgb(), block, false, true))
            << c.label;
        EXPECT_NE(rows, imaging_test::Samples(PatternImage<T>(imaging_test::Rgb(), block)))
            << c.label;
    }
};

TEST_P(ResizedApart, GivesThePixelsOfThePictureMadeOnTheWorkingImage) {
    Check<unsigned char>();
    Check<unsigned short>();
    Check<float>();
}

INSTANTIATE_TEST_SUITE_P(Table, ResizedApart,
                         testing::Values(ApartCase{"Shrunk", 0.5, 0.0},
                                         ApartCase{"Enlarged", 1.5, 60.0},
                                         ApartCase{"SlightlyShrunkWithGrain", 0.93, 60.0},
                                         ApartCase{"NoPictureLeft", 0.0, 0.0}));

}  // namespace
