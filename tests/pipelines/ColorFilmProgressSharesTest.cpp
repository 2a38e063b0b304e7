#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "framework/ParameterKey.h"
#include "pipelines/LookBuilders.h"

// A Color Film task's progress is cut into eight shares, one per effect, each
// as wide as its weight: blur, sharpening and dust and scratches weigh
// nothing when they are off. A Velmo look keeps the shares of the effects
// its gates leave out.
namespace {

// Where the look's steps, then its dust and scratches, report, in order.
std::vector<ProgressSpan> Spans(FilmLook<unsigned char> const& look) {
    std::vector<ProgressSpan> spans;
    for (FilmStep const& step : look.steps) {
        spans.insert(spans.end(), step.parts.begin(), step.parts.end());
    }
    if (look.dusted) spans.push_back(*look.dusted);
    return spans;
}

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
    RenderParameters<unsigned char> record;
    record.parameters = &p;
    SharedParameters<unsigned char> lists;
    std::vector<ProgressSpan> const spans = Spans(ColorFilmLook(record, lists));
    ASSERT_EQ(spans.size(), 8u);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        EXPECT_NEAR(spans[i].from, c.bounds[i], 1e-12) << i;
        EXPECT_NEAR(spans[i].to, c.bounds[i + 1], 1e-12) << i;
    }
    EXPECT_EQ(spans.back().to, 1.0);

    // With only the Film gate open, its film strip, tone and colour filter
    // keep their shares; the others are left unreported.
    p.SetParameter("CBfi"_key, true);
    std::vector<ProgressSpan> const velmo = Spans(VelmoLook(record, lists));
    ASSERT_EQ(velmo.size(), 3u);
    for (std::size_t i = 0; i < velmo.size(); ++i) {
        EXPECT_EQ(velmo[i].from, spans[i + 1].from) << i;
        EXPECT_EQ(velmo[i].to, spans[i + 1].to) << i;
    }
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
