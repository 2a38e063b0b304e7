/*
 * Checks how far around a block the Color Film look reads its input, in render pixels, for a table
 * of parameter settings. Each row's changes are laid over a common set of defaults and put in a
 * bare record that holds no image, and the Reach of the look built from it must equal the row's
 * margin exactly. The default look already reaches 14 pixels, so a row such as HalationWidened is
 * written as 14 + 164.
 */
#include <gtest/gtest.h>

#include "effects/BlurAndSharpen.h"
#include "framework/ParameterKey.h"
#include "pipelines/LookBuilders.h"

namespace {

// The keys the margin reads, at their registered defaults.
FilterParameters Defaults() {
    FilterParameters p;
    // CFbo and IRho start at 0, which keeps the blur and the halation off, so CFbr and IRhg add no
    // reach until those are raised: CFbr at 100 alone still gives 14.
    p.SetParameter("CFbo"_key, 0);
    p.SetParameter("CFbr"_key, 5.0);
    p.SetParameter("BWpu"_key, 0.0);
    p.SetParameter("CGau"_key, true);
    p.SetParameter("CGff"_key, "fiF1"_key);
    p.SetParameter("CGsr"_key, 1.0);
    p.SetParameter("CGsa"_key, 1.5);
    p.SetParameter("CFsa"_key, 0.0);
    p.SetParameter("CFsr"_key, 25.0);
    p.SetParameter("IRho"_key, 0);
    p.SetParameter("IRhg"_key, 20.0);
    p.SetParameter("IMrs"_key, 1.0);
    return p;
}

struct MarginCase {
    char const* label;
    std::vector<std::pair<int, QVariant>> changes;
    // In full-size pixels, while margin counts pixels of the layer reduced by downscale.
    IntRect document;
    double downscale;
    int margin;
};

void PrintTo(MarginCase const& c, std::ostream* os) {
    *os << c.label;
}

class ColorFilmMargin : public testing::TestWithParam<MarginCase> {};

TEST_P(ColorFilmMargin, CoversWhatTheEffectsReach) {
    MarginCase const& c = GetParam();
    FilterParameters p = Defaults();
    for (auto const& [key, value] : c.changes) p.SetParameter(key, value);
    // The cast truncates to whole render pixels: 3000 x 2000 at a downscale of 8 gives a layer of
    // 375 x 250.
    IntRect const layer(0, 0, static_cast<int>(c.document.Width() / c.downscale),
                        static_cast<int>(c.document.Height() / c.downscale));
    RenderParameters<unsigned char> record;
    record.parameters = &p;
    record.layerRect = record.documentRect = c.document;
    record.scaledLayerRect = layer;
    record.downscale = c.downscale;
    SharedParameters<unsigned char> lists;
    EXPECT_EQ(ColorFilmLook(record, lists).Reach(), c.margin);
}

// Two widths show that the reach of a shrinking look follows the layer: a factor of 0.5 adds 3000
// on one and 4000 on the other. A factor of 1e-12 adds the same 4000, as the reach stops at the
// layer's width.
IntRect const k3000x2000(0, 0, 3000, 2000);
IntRect const k4000x3000(0, 0, 4000, 3000);

// Where the blurs are on, the recursive filter's reach (16 sigma + 4 render
// pixels per blur) widens the four-sigma term.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorFilmMargin,
    testing::Values(
        MarginCase{"Defaults", {}, k3000x2000, 1.0, 14},
        // (1 - 1 / 1.5) x 3000 / 2 lands a hair above 500.
        MarginCase{"Enlarging", {{"IMrs"_key, 1.5}}, k3000x2000, 1.0, 14 + 501},
        MarginCase{"NearlyOne", {{"IMrs"_key, 1.0 - 1e-9}}, k3000x2000, 1.0, 14},
        MarginCase{"HalfSize3000", {{"IMrs"_key, 0.5}}, k3000x2000, 1.0, 3014},
        MarginCase{"HalfSize4000", {{"IMrs"_key, 0.5}}, k4000x3000, 1.0, 4014},
        MarginCase{"TinyFactorCoversTheLayerOnly", {{"IMrs"_key, 1e-12}}, k4000x3000, 1.0, 4014},
        MarginCase{"ZeroFactorSamplesNothing", {{"IMrs"_key, 0.0}}, k4000x3000, 1.0, 14},
        MarginCase{"NegativeFactor", {{"IMrs"_key, -0.5}}, k4000x3000, 1.0, 14},
        MarginCase{"WeakSharpeningFourSigma", {{"CFsa"_key, 0.0001}}, k4000x3000, 1.0, 23},
        MarginCase{"SharpeningWidened", {{"CFsa"_key, 50.0}}, k4000x3000, 1.0, 14 + 39},
        MarginCase{"HalationThinnestWidened",
                   {{"IRho"_key, 1}, {"IRhg"_key, 0.0}},
                   k4000x3000,
                   1.0,
                   14 + 20},
        MarginCase{"HalationWidened", {{"IRho"_key, 50}}, k3000x2000, 1.0, 14 + 164},
        MarginCase{"HalationPreviewFourSigma", {{"IRho"_key, 50}}, k3000x2000, 8.0, 14 + 40},
        MarginCase{
            "BlurOnlyWithStrength", {{"CFbr"_key, 100.0}, {"CGsr"_key, 9.0}}, k3000x2000, 1.0, 14},
        MarginCase{"BlurWidened", {{"CFbo"_key, 100}}, k3000x2000, 1.0, 14 + 30}));

}  // namespace
