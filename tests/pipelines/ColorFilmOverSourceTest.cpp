#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/SteppedLook.h"

// The engine renders over the photo only where the stages said no step reads
// neighbours; a block whose look would read them there refuses rather than
// read pixels other blocks have written.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderBlock;
using pipelines_test::SteppedLook;

void RenderOverSource(FilterParameters const& parameters) {
    NeverAbort never;
    IntRect const layer(0, 0, 64, 48);
    RenderParameters<unsigned char> params =
        LayerRecord<unsigned char>(parameters, never, layer, 3);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.output = params.input;
    params.outputOverSource = true;
    MultipleLayers layers;
    RenderBlock(params, SteppedLook(params, layers), layer);
}

TEST(RenderOverSource, ALookThatWorksPixelByPixelRendersAndOneThatBlursRefuses) {
    FilterParameters perPixel = NeutralLook();
    perPixel.SetParameter("EXva"_key, 40.0);
    EXPECT_NO_THROW(RenderOverSource(perPixel));

    FilterParameters blurs = perPixel;
    blurs.SetParameter("CFbo"_key, 70.0);
    blurs.SetParameter("CFbr"_key, 40.0);
    EXPECT_THROW(RenderOverSource(blurs), std::logic_error);

    FilterParameters shrinks = perPixel;
    shrinks.SetParameter("IMrs"_key, 0.5);
    EXPECT_THROW(RenderOverSource(shrinks), std::logic_error);
}

}  // namespace
