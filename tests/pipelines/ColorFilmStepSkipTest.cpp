#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "effects/FilmRenderValues.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/SteppedLook.h"

// A step is left out of a render only where it would change nothing: with
// every effect at its neutral value a look leaves out every step, any one
// effect set brings its own step back, and the block always comes out as it
// does with every step run.
namespace {

using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Rgba;
using pipelines_test::ActingStepNames;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderedBlock;

struct SkipCase {
    char const* label;
    // One effect set away from its neutral value (none for the neutral look).
    void (*change)(FilterParameters&, MultipleLayers&);
    std::set<std::string> acting;  // the steps of the effects, the clamps aside
};

void PrintTo(SkipCase const& c, std::ostream* os) {
    *os << c.label;
}

class StepSkip : public testing::TestWithParam<SkipCase> {
protected:
    template <class T>
    void Check() {
        SkipCase const& c = GetParam();
        FilterParameters parameters = NeutralLook();
        MultipleLayers layers;
        if (c.change) c.change(parameters, layers);
        NeverAbort never;
        IntRect const layer(0, 0, 61, 47);
        RenderParameters<T> params = LayerRecord<T>(parameters, never, layer, 5);
        Image<T> input = PatternImage<T>(Rgba(), layer);
        // Samples past full scale, and below 0 in float, come out as every step leaves them.
        input.At(7, 12)[0] = static_cast<T>(std::is_same_v<T, float> ? 1.5 : 40000);
        if constexpr (std::is_same_v<T, float>) input.At(8, 12)[1] = -0.25f;
        params.input = std::make_shared<Image<T>>(std::move(input));
        IntRect const block(0, 10, 61, 40);

        EXPECT_EQ(RenderedBlock(params, layers, Rgba(), block, false),
                  RenderedBlock(params, layers, Rgba(), block, true))
            << c.label;

        // The clamps act where samples may lie outside 0..1: past any other
        // step (the grain comes after the colour clamp), and from the start
        // unless they are 8-bit.
        bool const eightBit = std::is_same_v<T, unsigned char>;
        std::set<std::string> expected = c.acting;
        std::set<std::string> others = expected;
        others.erase("resize");
        if (!eightBit || !others.empty()) expected.insert("resize");
        others.erase("grain");
        if (!eightBit || !others.empty()) expected.insert("clamp");
        EXPECT_EQ(ActingStepNames(params, layers, Rgba()), expected) << c.label;
    }
};

TEST_P(StepSkip, LeavesOutOnlyStepsThatChangeNothing) {
    Check<unsigned char>();
    Check<unsigned short>();
    Check<float>();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StepSkip,
    testing::Values(
        SkipCase{"Neutral", nullptr, {}},
        SkipCase{"LayerDrawn",
                 [](FilterParameters&, MultipleLayers& layers) {
                     SingleLayer& layer = *layers.GetLayer(layers.AddNewLayer());
                     layer.SetPicture(std::make_shared<Image<unsigned char>>(
                         PatternImage<unsigned char>(imaging_test::Rgb(), IntRect(0, 0, 9, 7))));
                     layer.SetVisible(true);
                     layer.SetOpacity(0.5f);
                 },
                 {"layers"}},
        SkipCase{"HiddenLayer",
                 [](FilterParameters&, MultipleLayers& layers) {
                     SingleLayer& layer = *layers.GetLayer(layers.AddNewLayer());
                     layer.SetPicture(std::make_shared<Image<unsigned char>>(
                         PatternImage<unsigned char>(imaging_test::Rgb(), IntRect(0, 0, 9, 7))));
                 },
                 {}},
        SkipCase{"Vignette",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("EXva"_key, 40.0); },
                 {"vignette"}},
        SkipCase{"FilmStrip",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("CFs2"_key, true); },
                 {"film strip"}},
        SkipCase{"ToneCurve",
                 [](FilterParameters& p, MultipleLayers&) {
                     p.SetParameter(FilmRenderValues::kToneCurveKeys[1],
                                    QStringLiteral("RedCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1"));
                 },
                 {"tone"}},
        SkipCase{"PushTonesAndBlurs",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("BWpu"_key, 1.5); },
                 {"tone", "blur"}},
        SkipCase{"FilterDensity",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("CFfd"_key, 30.0); },
                 {"colour filter"}},
        SkipCase{"Saturation",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("CSbg"_key, -40.0); },
                 {"colour filter"}},
        SkipCase{"Blur",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("CFbo"_key, 40.0); },
                 {"blur"}},
        SkipCase{"Sharpen",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("CFsa"_key, 0.0005); },
                 {"sharpen"}},
        SkipCase{"Halation",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("IRho"_key, 30); },
                 {"blur"}},
        SkipCase{"Grain",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("CGst"_key, 60.0); },
                 {"grain"}},
        SkipCase{"Resize",
                 [](FilterParameters& p, MultipleLayers&) { p.SetParameter("IMrs"_key, 0.8); },
                 {"resize"}}));

}  // namespace
