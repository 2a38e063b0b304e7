#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "framework/ParameterKey.h"
#include "pipelines/ColorFilmProgressShares.h"

// A Color Film task's progress is cut into eight shares, one per effect, each
// as wide as its weight: blur, sharpening and dust and scratches weigh
// nothing when they are off.
namespace {

struct ShareCase {
    char const* label;
    int blurOpacity;
    double push, sharpen;
    int dust, scratches;
    std::vector<double> bounds;  // nine edges of the eight shares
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
    ColorFilmProgressShares const shares(p);
    for (int i = 0; i < ColorFilmProgressShares::kShareCount; ++i) {
        auto const share = static_cast<ColorFilmProgressShares::Share>(i);
        EXPECT_NEAR(shares.From(share), c.bounds[i], 1e-12) << i;
        EXPECT_NEAR(shares.To(share), c.bounds[i + 1], 1e-12) << i;
    }
    EXPECT_EQ(shares.To(ColorFilmProgressShares::kDustAndScratches), 1.0);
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
        ShareCase{"NegativePushCancelsBlur", 50, -3, 0, 0, 0, {0, .2, .4, .6, .8, .8, .8, 1, 1}}));

}  // namespace
