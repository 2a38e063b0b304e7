#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <vector>

#include "effects/BlurAndSharpen.h"
#include "effects/ColorFilterOperation.h"
#include "effects/ColorGrain.h"
#include "effects/FilmStripOperation.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/LookBuilders.h"
#include "pipelines/SteppedLook.h"

// A task's progress is laid out from what its look's parts declare: making
// the working image, the steps in their order, writing it back, dust and
// scratches, one after the other from 0 to 1, each as wide as its weight.
// The glow and blur, sharpening and dust and scratches weigh nothing when
// they do not run (sharpening too faint to change anything does not); an
// effect a Velmo gate leaves out takes no share.
namespace {

// Every span of the look, in order; with `only`, of the steps it picks.
template <class T>
std::vector<ProgressSpan> Spans(FilmLook<T> const& look,
                                bool (*only)(FilmOperation const&) = nullptr) {
    LookSpans const laid = look.Spans();
    std::vector<ProgressSpan> spans = laid.filled;
    for (std::size_t i = 0; i < laid.steps.size(); ++i) {
        if (only && !only(*look.steps[i].operation)) continue;
        spans.insert(spans.end(), laid.steps[i].begin(), laid.steps[i].end());
    }
    spans.insert(spans.end(), laid.blended.begin(), laid.blended.end());
    spans.insert(spans.end(), laid.dusted.begin(), laid.dusted.end());
    return spans;
}

// The eight Color Film effects with a share: the vignette, film strip,
// tone, colour filter, blurs and grain (and dust and scratches).
bool ColorFilmEffect(FilmOperation const& operation) {
    return dynamic_cast<VignetteOperation const*>(&operation) ||
           dynamic_cast<FilmStripOperation const*>(&operation) ||
           dynamic_cast<ToneOperation const*>(&operation) ||
           dynamic_cast<ColorFilterOperation const*>(&operation) ||
           dynamic_cast<GlowAndBlurOperation const*>(&operation) ||
           dynamic_cast<SharpenOperation const*>(&operation) ||
           dynamic_cast<ColorGrainOperation const*>(&operation);
}

// The spans join from 0 to 1, as many as the weights, each as wide as its
// weight.
void ExpectLaidEndToEnd(std::vector<ProgressSpan> const& spans,
                        std::vector<double> const& weights) {
    ASSERT_EQ(spans.size(), weights.size());
    double total = 0.0;
    for (double w : weights) total += w;
    double from = 0.0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].from, from) << i;
        EXPECT_NEAR(spans[i].to - spans[i].from, weights[i] / total, 1e-12) << i;
        from = spans[i].to;
    }
    EXPECT_EQ(from, 1.0);
}

struct ShareCase {
    char const* label;
    int blurOpacity;
    double push, sharpen;
    int dust, scratches;
    std::vector<double> bounds;  // nine edges of the eight Color Film shares
    int glow = 0;
};

void PrintTo(ShareCase const& c, std::ostream* os) {
    *os << c.label;
}

class ProgressShares : public testing::TestWithParam<ShareCase> {};

TEST_P(ProgressShares, DivideTheTaskByTheEffectsThatRun) {
    ShareCase const& c = GetParam();
    FilterParameters p;
    p.SetParameter("CFbo"_key, c.blurOpacity);
    p.SetParameter("BWpu"_key, c.push);
    p.SetParameter("CFsa"_key, c.sharpen);
    p.SetParameter("DSst"_key, c.dust);
    p.SetParameter("DSss"_key, c.scratches);
    p.SetParameter("IRho"_key, c.glow);
    RenderParameters<unsigned char> record;
    record.parameters = &p;
    SharedParameters<unsigned char> lists;
    // Vignette, film strip, tone, colour filter, blur, sharpening, grain,
    // dust and scratches.
    std::vector<ProgressSpan> const spans = Spans(ColorFilmLook(record, lists), ColorFilmEffect);
    ASSERT_EQ(spans.size(), 8u);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_NEAR(spans[i].from, c.bounds[i], 1e-12) << i;
        EXPECT_NEAR(spans[i].to, c.bounds[i + 1], 1e-12) << i;
    }
    EXPECT_EQ(spans.back().to, 1.0);
    double const blur = c.bounds[5] > c.bounds[4];
    double const sharpen = c.bounds[6] > c.bounds[5];
    double const dust = c.bounds[8] > c.bounds[7];

    // Only the Film gate open: the film strip, tone and colour filter share
    // the task.
    p.SetParameter("CBfi"_key, true);
    ExpectLaidEndToEnd(Spans(VelmoLook(record, lists)), {1, 1, 1});
    // Film and Lens: the light leaks and the clamp weigh nothing; the blurs
    // and grain come in.
    p.SetParameter("CBln"_key, true);
    ExpectLaidEndToEnd(Spans(VelmoLook(record, lists)), {1, 1, 1, blur, sharpen, 1});

    // Black and White: the gray, its vignette, curve, blurs, grain, inks and
    // dust and scratches.
    ExpectLaidEndToEnd(Spans(BlackAndWhiteLook(record)), {1, 1, 1, blur, sharpen, 1, 1, dust});
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressShares,
    testing::Values(
        ShareCase{"NothingOptional", 0, 0, 0, 0, 0, {0, .2, .4, .6, .8, .8, .8, 1, 1}},
        ShareCase{"Everything", 30, 0, 10, 5, 0, {0, .125, .25, .375, .5, .625, .75, .875, 1}},
        ShareCase{"PushAloneBlurs",
                  0,
                  1.5,
                  0,
                  0,
                  7,
                  {0, 1 / 7., 2 / 7., 3 / 7., 4 / 7., 5 / 7., 5 / 7., 6 / 7., 1}},
        ShareCase{"NegativePushCancelsBlur", 50, -3, 0, 0, 0, {0, .2, .4, .6, .8, .8, .8, 1, 1}},
        // The glow runs without the film blur, and takes the blurs' share.
        ShareCase{"GlowAlone",
                  0,
                  0,
                  0,
                  0,
                  0,
                  {0, 1 / 6., 2 / 6., 3 / 6., 4 / 6., 5 / 6., 5 / 6., 1, 1},
                  40},
        // Below 0.001 sharpening changes nothing.
        ShareCase{"FaintSharpening", 0, 0, 0.0005, 0, 0, {0, .2, .4, .6, .8, .8, .8, 1, 1}}));

// A picture-layer list weighs where its text names a picture for a visible
// layer: its compositing is work the progress moves over.
TEST(LookProgress, PictureLayersWeighWhereTheirListNamesAPicture) {
    struct ListCase {
        char const* text;
        ProgressWeights weights;
    };
    // Visible with a picture; hidden; visible without one; no layers.
    for (ListCase const& c :
         {ListCase{"1*^*0*^*0*^*AmberLeak.png*^*2*^*0*^*0.9*^*1*^*0*^*0", {1.0}},
          {"1*^*0*^*0*^*AmberLeak.png*^*2*^*0*^*0.9*^*0*^*0*^*0", {}},
          {"1*^*0*^*0*^**^*0*^*0*^*1*^*1*^*0*^*0", {}},
          {"0", {}}}) {
        FilterParameters p;
        p.SetParameter("TFly"_key, QString::fromLatin1(c.text));
        RenderParameters<unsigned char> record;
        record.parameters = &p;
        SharedParameters<unsigned char> lists;
        FilmLook<unsigned char> const look = ColorFilmLook(record, lists);
        // The texture and frame layers are the look's last step.
        EXPECT_EQ(look.steps.back().operation->Progress(), c.weights) << c.text;
    }
}

// Declares one part of progress and reports a second.
class Undeclared : public FilmOperation {
public:
    Undeclared() { DeclareProgress({1.0}); }
    void Apply(Image<float>&, OperationRun const& run) const override {
        run.Progress(*this, 0).Update(1.0);
        run.Progress(*this, 1).Update(0.5);
    }
    bool Acts(PixelOrganization const&) const override { return true; }
};

// An operation that reports a part it did not declare stops the render in
// every build.
TEST(LookProgress, APartAnOperationDidNotDeclareStopsTheRender) {
    FilterParameters const parameters = pipelines_test::NeutralLook();
    imaging_test::NeverAbort never;
    IntRect const layer(0, 0, 60, 40);
    RenderParameters<unsigned char> params =
        pipelines_test::PatternRecord(parameters, never, layer);
    SharedParameters<unsigned char> lists;
    FilmLook<unsigned char> look = ColorFilmLook(params, lists);
    look.steps = {{std::make_shared<Undeclared>()}};
    EXPECT_THROW(pipelines_test::RenderBlock(params, look, layer, 1), std::logic_error);
}

}  // namespace
