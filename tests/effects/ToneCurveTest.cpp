/*
 * Pins down the numbers and rules of ToneCurve: a spline through a channel's control points, then
 * that channel's adjustments. SampleRaw gives the spline alone and Sample the value after the
 * adjustments, so tests use the one or the other depending on the stage they check. Most start
 * from IdentityCurve, whose channels have the end points (0, 0) and (1, 1); those that need other
 * ends start from a curve without points. Editing tests also check the returned value, the
 * selection and the number of points left.
 */
#include <gtest/gtest.h>

#include <functional>

#include "effects/ToneCurve.h"

namespace {

using Channel = ToneCurve::enChannel;

ToneCurve IdentityCurve() {
    ToneCurve curve;
    curve.Reset(ToneCurve::kAllChannels);
    return curve;
}

TEST(ToneCurveModel, FreshCurveHasNoPointsAndCountsAsChanged) {
    ToneCurve curve;
    for (int c = 0; c < ToneCurve::kChannels; ++c) {
        // DefaultCurve has to be read by its results: false for the identity that Reset sets up,
        // true for a channel without points, with a bent spline or with an adjustment set.
        EXPECT_TRUE(curve.DefaultCurve(Channel(c)));
        EXPECT_FALSE(curve.HasSecondCurve(Channel(c)));
    }
    // True although sampling gives the identity: a curve without points is not treated as a reset
    // one.
    EXPECT_TRUE(curve.CanAffectInput());
    // Sampling a channel without points is still defined: the identity, clamped.
    EXPECT_FLOAT_EQ(curve.Sample(ToneCurve::kRed, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(curve.SampleRaw(ToneCurve::kRed, 1.5f), 1.0f);
}

TEST(ToneCurveModel, ResetCurveIsTheIdentityAndClampsOutside) {
    ToneCurve curve = IdentityCurve();
    EXPECT_FALSE(curve.CanAffectInput());
    for (int c = 0; c < ToneCurve::kChannels; ++c) {
        EXPECT_FALSE(curve.DefaultCurve(Channel(c)));
        // 0.0625 is 1/16 and exact in binary, so the sum has no rounding error and the loop does
        // reach 1.0.
        for (float x = 0.0f; x <= 1.0f; x += 0.0625f) {
            EXPECT_NEAR(curve.Sample(Channel(c), x), x, 1e-6f);
        }
        EXPECT_EQ(curve.Sample(Channel(c), -0.5f), 0.0f);
        EXPECT_EQ(curve.Sample(Channel(c), 1.5f), 1.0f);
    }
}

TEST(ToneCurveModel, NaturalSplineThroughAMiddlePoint) {
    ToneCurve curve = IdentityCurve();
    curve.AddControlPoint(ToneCurve::kMaster, 0.5f, {0.7f});
    EXPECT_TRUE(curve.DefaultCurve(ToneCurve::kMaster));
    EXPECT_TRUE(curve.CanAffectInput());
    // Worked by hand: with zero curvature at both ends, the second derivative at 0.5 is -2.4. At
    // 0.25 the chord gives 0.35 and the bend adds 0.25 * 2.4 / 16 = 0.0375, making 0.3875; at 0.75
    // it is 0.85 + 0.0375.
    struct {
        float x, y;
    } const expected[] = {{0.25f, 0.3875f}, {0.5f, 0.7f}, {0.75f, 0.8875f}, {0.0f, 0.0f}};
    for (auto const& e : expected) {
        EXPECT_NEAR(curve.SampleRaw(ToneCurve::kMaster, e.x), e.y, 1e-6f) << e.x;
    }
    // Other channels are untouched.
    EXPECT_NEAR(curve.SampleRaw(ToneCurve::kRed, 0.25f), 0.25f, 1e-6f);
}

TEST(ToneCurveModel, SplineSegmentsAreClampedButEndPointsAreNot) {
    // Starts without a Reset so that 0.1 and 0.9 are the end points. Beyond them the curve is flat
    // at the end's own output, even outside the unit range.
    ToneCurve curve;
    curve.AddControlPoint(ToneCurve::kMaster, 0.1f, {-0.2f});
    curve.AddControlPoint(ToneCurve::kMaster, 0.2f, {1.0f});
    curve.AddControlPoint(ToneCurve::kMaster, 0.3f, {1.0f});
    curve.AddControlPoint(ToneCurve::kMaster, 0.9f, {1.3f});
    EXPECT_EQ(curve.SampleRaw(ToneCurve::kMaster, 0.0f), -0.2f);
    EXPECT_EQ(curve.SampleRaw(ToneCurve::kMaster, 0.95f), 1.3f);
    // Stays strictly between the end points, since their unclamped outputs would fail the bounds.
    for (float x = 0.11f; x < 0.9f; x += 0.01f) {
        float const v = curve.SampleRaw(ToneCurve::kMaster, x);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(ToneCurveModel, ManyPointsStillPassThroughEveryPoint) {
    ToneCurve curve;
    for (int i = 0; i <= 24; ++i) {
        float const x = i / 24.0f;
        // Outputs run from 0.2 to 0.8, well inside the unit range, so clamping cannot hide a wrong
        // spline value.
        curve.AddControlPoint(ToneCurve::kGreen, x, {0.2f + 0.6f * x * x});
    }
    for (int i = 0; i <= 24; ++i) {
        float const x = i / 24.0f;
        EXPECT_NEAR(curve.SampleRaw(ToneCurve::kGreen, x), 0.2f + 0.6f * x * x, 1e-4f) << i;
    }
}

// One row of the table below. The member pointer lets a single test body drive any of the four
// setters; on an identity spline, `output` is the effect of that adjustment alone.
struct AdjustmentCase {
    char const* name;
    void (ToneCurve::*setter)(Channel, float);
    float value;
    float input;
    float output;
};

class ToneCurveAdjustment : public testing::TestWithParam<AdjustmentCase> {};

TEST_P(ToneCurveAdjustment, MapsInputOnIdentityChannel) {
    AdjustmentCase const& c = GetParam();
    ToneCurve curve = IdentityCurve();
    (curve.*c.setter)(ToneCurve::kBlue, c.value);
    EXPECT_TRUE(curve.HasSecondCurve(ToneCurve::kBlue));
    EXPECT_TRUE(curve.DefaultCurve(ToneCurve::kBlue));
    EXPECT_NEAR(curve.Sample(ToneCurve::kBlue, c.input), c.output, 2e-6f);
    // An adjustment belongs to its channel: setting blue must leave master as it was.
    EXPECT_NEAR(curve.Sample(ToneCurve::kMaster, c.input), c.input, 1e-6f);
}

// At full strength, contrast up squares each half (2 * 0.25 * 0.25 = 0.125) and contrast down is
// its inverse (0.125 gives 0.25). The midtone rows fit v / (1 - v) multiplied or divided by 16:
// 0.5 becomes 16/17 and 0.2 becomes 0.8. Shadows leave 0.5 and above alone, highlights 0.5 and
// below, and the two mirror each other: 0.139706 + 0.860294 = 1. The row names become test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, ToneCurveAdjustment,
    testing::Values(
        AdjustmentCase{"ContrastUp1", &ToneCurve::SetContrast, 1.0f, 0.25f, 0.125f},
        AdjustmentCase{"ContrastUp2", &ToneCurve::SetContrast, 1.0f, 0.75f, 0.875f},
        AdjustmentCase{"ContrastDown", &ToneCurve::SetContrast, -1.0f, 0.125f, 0.25f},
        AdjustmentCase{"ContrastDownHigh", &ToneCurve::SetContrast, -1.0f, 0.875f, 0.75f},
        AdjustmentCase{"MidtonesUpCentre", &ToneCurve::SetMidtones, 1.0f, 0.5f, 16.0f / 17.0f},
        AdjustmentCase{"MidtonesUpBiasPoint", &ToneCurve::SetMidtones, 1.0f, 0.2f, 0.8f},
        AdjustmentCase{"MidtonesDownBiasPoint", &ToneCurve::SetMidtones, -1.0f, 0.8f, 0.2f},
        AdjustmentCase{"ShadowsUpLow", &ToneCurve::SetShadows, 1.0f, 0.1f, 0.208138f},
        AdjustmentCase{"ShadowsUpQuarter", &ToneCurve::SetShadows, 1.0f, 0.25f, 0.314911f},
        AdjustmentCase{"ShadowsUpHalf", &ToneCurve::SetShadows, 1.0f, 0.5f, 0.5f},
        AdjustmentCase{"ShadowsUpHigh", &ToneCurve::SetShadows, 1.0f, 0.75f, 0.75f},
        AdjustmentCase{"ShadowsDown", &ToneCurve::SetShadows, -1.0f, 0.25f, 0.139706f},
        AdjustmentCase{"HighlightsUpHigh", &ToneCurve::SetHighlights, 1.0f, 0.75f, 0.860294f},
        AdjustmentCase{"HighlightsUpHalf", &ToneCurve::SetHighlights, 1.0f, 0.5f, 0.5f},
        AdjustmentCase{"HighlightsUpLow", &ToneCurve::SetHighlights, 1.0f, 0.25f, 0.25f},
        AdjustmentCase{"HighlightsDown", &ToneCurve::SetHighlights, -1.0f, 0.9f, 0.791862f}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(ToneCurveModel, AdjustmentsApplyInOrderAfterTheSpline) {
    ToneCurve curve = IdentityCurve();
    curve.AddControlPoint(ToneCurve::kMaster, 0.5f, {0.7f});
    curve.SetContrast(ToneCurve::kMaster, 0.5f);
    curve.SetMidtones(ToneCurve::kMaster, 0.25f);
    // Rebuilds Sample by hand: spline, contrast, midtones. The comparison is exact, so swapping
    // the two steps or rearranging their arithmetic in Sample alone can fail it.
    float v = curve.SampleRaw(ToneCurve::kMaster, 0.3f);
    v = curve.ApplyContrastTranform(ToneCurve::kMaster, v);
    v = curve.ApplyMidtoneTransform(ToneCurve::kMaster, v);
    EXPECT_EQ(curve.Sample(ToneCurve::kMaster, 0.3f), v);
    curve.SetContrast(ToneCurve::kMaster, 0.0f);
    curve.SetMidtones(ToneCurve::kMaster, 0.0f);
    // The middle point is still there; HasSecondCurve looks at the adjustments, not at the spline.
    EXPECT_FALSE(curve.HasSecondCurve(ToneCurve::kMaster));
}

TEST(ToneCurveModel, NotANumberAdjustmentCountsAsSetAndNeverLeaksOut) {
    ToneCurve curve = IdentityCurve();
    curve.SetMidtones(ToneCurve::kRed, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(curve.DefaultCurve(ToneCurve::kRed));
    float const v = curve.Sample(ToneCurve::kRed, 0.4f);
    // Both comparisons are false for NaN, so together they also prove that the result is a number.
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
}

// An end point's output above 1 or below 0 (a stored curve text) under a
// negative contrast reads as the nearest end, never as black.
TEST(ToneCurveModel, NegativeContrastTakesOutputsBeyondTheEndsAtTheNearestEnd) {
    ToneCurve curve;
    // With no Reset these two are the end points, so 0.9 reads 1.4 and 0.1 reads -0.3 before the
    // contrast.
    curve.AddControlPoint(ToneCurve::kMaster, 0.2f, {-0.3f});
    curve.AddControlPoint(ToneCurve::kMaster, 0.8f, {1.4f});
    curve.SetContrast(ToneCurve::kMaster, -0.5f);
    EXPECT_EQ(curve.Sample(ToneCurve::kMaster, 0.9f), 1.0f);
    EXPECT_EQ(curve.Sample(ToneCurve::kMaster, 0.1f), 0.0f);
    // The transform has to limit its input by itself, as it can be called without Sample.
    EXPECT_EQ(curve.ApplyContrastTranform(ToneCurve::kMaster, 1.25f), 1.0f);
    EXPECT_EQ(curve.ApplyContrastTranform(ToneCurve::kMaster, -0.25f), 0.0f);
}

TEST(ToneCurveModel, RemovingPoints) {
    ToneCurve curve = IdentityCurve();
    // Passing true protects the end points: the call returns the output of the point but both
    // points stay.
    EXPECT_EQ(curve.RemoveControlPoint(ToneCurve::kMaster, 1.0f, true), 1.0f);
    EXPECT_EQ(curve.GetControlPoints(ToneCurve::kMaster).size(), 2u);

    curve.AddControlPoint(ToneCurve::kMaster, 0.5f, {0.6f});
    ASSERT_EQ(curve.SelectControlPoint(ToneCurve::kMaster, 0.5f), 0);
    // The result is the point's output, 0.6, not its input, 0.5. Removing the selected point also
    // clears the selection.
    EXPECT_EQ(curve.RemoveControlPoint(ToneCurve::kMaster, 0.5f, true), 0.6f);
    EXPECT_EQ(curve.GetSelection(ToneCurve::kMaster), -1.0f);

    EXPECT_EQ(curve.RemoveControlPoint(ToneCurve::kMaster, 0.0f, false), 0.0f);
    ASSERT_EQ(curve.GetControlPoints(ToneCurve::kMaster).size(), 1u);
    // A single point makes the curve constant: the remaining (1, 1) gives 1 on both sides.
    for (float x : {-1.0f, 0.2f, 0.9f, 2.0f}) EXPECT_EQ(curve.Sample(ToneCurve::kMaster, x), 1.0f);
    // A name that is no point removes nothing.
    EXPECT_EQ(curve.RemoveControlPoint(ToneCurve::kMaster, 0.3f, false), 0.0f);
    EXPECT_EQ(curve.GetControlPoints(ToneCurve::kMaster).size(), 1u);
}

TEST(ToneCurveModel, SelectionAndLeftNeighbour) {
    ToneCurve curve = IdentityCurve();
    curve.AddControlPoint(ToneCurve::kRed, 0.4f, {0.5f});
    ASSERT_EQ(curve.SelectControlPoint(ToneCurve::kRed, 0.4f), 0);
    // Selection needs the input of an existing point; 0.41 is refused with -1 and the earlier
    // selection stays.
    EXPECT_EQ(curve.SelectControlPoint(ToneCurve::kRed, 0.41f), -1);
    EXPECT_TRUE(curve.ControlPointIsSelected(ToneCurve::kRed, 0.4f));
    // -1 as the input clears the selection and counts as success, unlike an unknown input.
    EXPECT_EQ(curve.SelectControlPoint(ToneCurve::kRed, -1.0f), 0);
    EXPECT_FALSE(curve.ControlPointIsSelected(ToneCurve::kRed, 0.4f));

    EXPECT_EQ(curve.GetLeftControlPoint(ToneCurve::kRed, 1.0f), 0.4f);
    // The left neighbour is strictly to the left. The first point has none and gives 0, as does
    // 0.7, which is no point; a caller cannot tell these from a real neighbour at 0.
    EXPECT_EQ(curve.GetLeftControlPoint(ToneCurve::kRed, 0.4f), 0.0f);
    EXPECT_EQ(curve.GetLeftControlPoint(ToneCurve::kRed, 0.0f), 0.0f);
    EXPECT_EQ(curve.GetLeftControlPoint(ToneCurve::kRed, 0.7f), 0.0f);
}

TEST(ToneCurveModel, NonFiniteInputIsRefused) {
    float const nan = std::numeric_limits<float>::quiet_NaN();
    ToneCurve curve = IdentityCurve();
    // NaN compares false with every number, so in an ordered container it would pass for equal to
    // any key. It has to be refused before a lookup, or a removal could hit a real point.
    curve.AddControlPoint(ToneCurve::kMaster, nan, {0.5f});
    curve.AddControlPoint(ToneCurve::kMaster, std::numeric_limits<float>::infinity(), {0.5f});
    EXPECT_FALSE(curve.CanAffectInput());

    ASSERT_EQ(curve.SelectControlPoint(ToneCurve::kMaster, 0.0f), 0);
    EXPECT_EQ(curve.SelectControlPoint(ToneCurve::kMaster, nan), -1);
    // The refused call must leave the earlier selection at 0 in place.
    EXPECT_EQ(curve.GetSelection(ToneCurve::kMaster), 0.0f);
    EXPECT_EQ(curve.RemoveControlPoint(ToneCurve::kMaster, nan, false), 0.0f);
    EXPECT_EQ(curve.GetControlPoints(ToneCurve::kMaster).size(), 2u);
    EXPECT_FALSE(curve.CanAffectInput());
}

TEST(ToneCurveModel, CopyRebuildsItsOwnSplines) {
    ToneCurve curve = IdentityCurve();
    curve.AddControlPoint(ToneCurve::kMaster, 0.5f, {0.7f});
    curve.SetHighlights(ToneCurve::kMaster, 0.5f);
    float const before = curve.Sample(ToneCurve::kMaster, 0.8f);
    ToneCurve copy = curve;
    // Replaces the output at 0.5 in the source only. The copy must keep its old value, and the
    // source must change, or the first check would prove nothing.
    curve.AddControlPoint(ToneCurve::kMaster, 0.5f, {0.2f});
    EXPECT_EQ(copy.Sample(ToneCurve::kMaster, 0.8f), before);
    EXPECT_NE(curve.Sample(ToneCurve::kMaster, 0.8f), before);
}

}  // namespace
