/*
 * Picks black, gray and white points from colours and checks the control points they leave on the
 * channels. Components of 0 to 255 are divided by 255 to become curve inputs. With the gray-only
 * flag the picked colour is first reduced to a gray level, which goes through the global
 * ZkColor::fnConvertColor; the fixture replaces that hook for each test and puts it back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/ToneCurve.h"
#include "imaging/ZkColor.h"

namespace {

using Point = std::pair<float, float>;

std::vector<Point> Points(ToneCurve const& curve, ToneCurve::enChannel channel) {
    std::vector<Point> points;
    for (auto const& [x, point] : curve.GetControlPoints(channel)) points.emplace_back(x, point.y);
    return points;
}

void ExpectPoints(ToneCurve const& curve, ToneCurve::enChannel channel,
                  std::vector<Point> const& expected) {
    std::vector<Point> const actual = Points(curve, channel);
    // The size check comes first because the loop indexes both vectors. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size()) << "channel " << channel;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-6f)
            << "channel " << channel << " #" << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6f)
            << "channel " << channel << " #" << i;
    }
}

ZkColor Rgb(int r, int g, int b) {
    ZkColor color;
    color.SetRGB(r, g, b);
    return color;
}

// The host's conversion, as far as the eyedroppers need it: RGB to the mean gray.
void ConvertToGray(ColorSpace from, short const* in, ColorSpace to, short* out) {
    // Whole-number division: (30 + 60 + 90) / 3 = 60. For other pairs of colour spaces `out` is
    // left as it was.
    if (from == kColorSpaceRGB && to == kColorSpaceGray) out[0] = (in[0] + in[1] + in[2]) / 3;
}

class ToneCurveEyedroppers : public testing::Test {
protected:
    void SetUp() override {
        saved_ = ZkColor::fnConvertColor;
        ZkColor::fnConvertColor = ConvertToGray;
        curve_.Reset(ToneCurve::kAllChannels);
    }
    void TearDown() override { ZkColor::fnConvertColor = saved_; }

    ToneCurve curve_;
    ZkColor::ConvertColorFunction saved_ = nullptr;
};

TEST_F(ToneCurveEyedroppers, GrayPointMapsEachComponentToTheMean) {
    // This extra point has to disappear: the gray point leaves just the two ends and the new one.
    curve_.AddControlPoint(ToneCurve::kRed, 0.3f, {0.9f});
    ASSERT_EQ(curve_.SelectControlPoint(ToneCurve::kGreen, 1.0f), 0);
    ASSERT_EQ(curve_.SelectControlPoint(ToneCurve::kMaster, 1.0f), 0);
    curve_.SetGrayPoint(Rgb(51, 102, 153));
    // (51 + 102 + 153) / 3 = 102, so the inputs 0.2, 0.4 and 0.6 all map to 0.4.
    float const mean = 102.0f / 255.0f;
    ExpectPoints(curve_, ToneCurve::kRed, {{0, 0}, {0.2f, mean}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kGreen, {{0, 0}, {0.4f, mean}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kBlue, {{0, 0}, {0.6f, mean}, {1, 1}});
    EXPECT_NEAR(curve_.SampleRaw(ToneCurve::kBlue, 0.6f), mean, 1e-6f);
    // -1 means no selection; replacing the points of a channel drops the one it had.
    EXPECT_EQ(curve_.GetSelection(ToneCurve::kGreen), -1.0f);
    // The master channel is untouched, its selection too.
    ExpectPoints(curve_, ToneCurve::kMaster, {{0, 0}, {1, 1}});
    EXPECT_EQ(curve_.GetSelection(ToneCurve::kMaster), 1.0f);
}

TEST_F(ToneCurveEyedroppers, GrayPointStaysAwayFromTheEnds) {
    curve_.SetGrayPoint(Rgb(0, 255, 128));
    // Inputs are held within 0.05 to 0.95, here for components 0 and 255. The mean keeps its
    // fraction: 127.67 / 255 is 0.5007, while a truncated 127 would give 0.4980 and miss the
    // tolerance.
    ExpectPoints(curve_, ToneCurve::kRed, {{0, 0}, {0.05f, 383.0f / 3 / 255}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kGreen, {{0, 0}, {0.95f, 383.0f / 3 / 255}, {1, 1}});
}

TEST_F(ToneCurveEyedroppers, BlackPoint) {
    curve_.SetBlackPoint(Rgb(255, 0, 102), false);
    // 255 would land on the top point at 1, so the black input stops at 0.95.
    ExpectPoints(curve_, ToneCurve::kRed, {{0.95f, 0}, {1, 1}});
    // A component of 0 keeps the identity: the point (0, 0) is set again.
    ExpectPoints(curve_, ToneCurve::kGreen, {{0, 0}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kBlue, {{0.4f, 0}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kMaster, {{0, 0}, {1, 1}});

    // A top point below the picked value moves up above it.
    ToneCurve curve;
    curve.Reset(ToneCurve::kAllChannels);
    // Passing false allows an end point to be removed, which leaves 0.9 as the top.
    curve.RemoveControlPoint(ToneCurve::kRed, 1.0f, false);
    curve.AddControlPoint(ToneCurve::kRed, 0.9f, {0.8f});
    curve.SetBlackPoint(Rgb(240, 0, 0), false);
    // 240 / 255 is 0.941, above the old top at 0.9. The top moves to 0.05 beyond the black input
    // and keeps its output of 0.8.
    ExpectPoints(curve, ToneCurve::kRed, {{240.0f / 255, 0}, {240.0f / 255 + 0.05f, 0.8f}});
}

TEST_F(ToneCurveEyedroppers, GrayOnlyPointsChangeTheMasterWithTheGrayLevel) {
    curve_.SetBlackPoint(Rgb(30, 60, 90), true);
    ExpectPoints(curve_, ToneCurve::kMaster, {{60.0f / 255, 0}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kRed, {{0, 0}, {1, 1}});
    curve_.SetWhitePoint(Rgb(200, 210, 220), true);
    // The white point replaces the upper end only; the black point set before it remains.
    ExpectPoints(curve_, ToneCurve::kMaster, {{60.0f / 255, 0}, {210.0f / 255, 1}});
}

TEST_F(ToneCurveEyedroppers, WhitePoint) {
    curve_.SetWhitePoint(Rgb(0, 255, 153), false);
    // The mirror of the black point: a component of 0 stops at 0.05, and 255 leaves the identity.
    ExpectPoints(curve_, ToneCurve::kRed, {{0, 0}, {0.05f, 1}});
    ExpectPoints(curve_, ToneCurve::kGreen, {{0, 0}, {1, 1}});
    ExpectPoints(curve_, ToneCurve::kBlue, {{0, 0}, {0.6f, 1}});
    EXPECT_FALSE(curve_.DefaultCurve(ToneCurve::kGreen));
}

TEST_F(ToneCurveEyedroppers, ChannelsWithoutEnoughPointsAreLeftAlone) {
    // No Reset, so there are no end points to move, and the calls must not create any.
    ToneCurve empty;
    empty.SetGrayPoint(Rgb(10, 20, 30));
    empty.SetBlackPoint(Rgb(10, 20, 30), false);
    empty.SetWhitePoint(Rgb(10, 20, 30), true);
    for (int c = 0; c < ToneCurve::kChannels; ++c) {
        EXPECT_TRUE(empty.GetControlPoints(ToneCurve::enChannel(c)).empty());
    }
}

}  // namespace
