#include <gtest/gtest.h>

#include "effects/FilmRenderValues.h"
#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"

namespace {

using Channel = ToneCurve::enChannel;

// The road a stored curve takes: text, record, model, record, text.
QString RoundTrip(int channel, QString const& text) {
    FlattenedToneCurve read;
    read.SetCurveDataFromText(channel, text);
    ToneCurve curve;
    curve.Unflatten(read, ToneCurve::kAllChannels);
    return curve.Flatten().GetCurveDataAsText(channel);
}

TEST(ToneCurveText, IdentityChannelTexts) {
    ToneCurve curve;
    for (int c = 0; c < 4; ++c) {
        curve.AddControlPoint(Channel(c), 0.0f, {0.0f});
        curve.AddControlPoint(Channel(c), 1.0f, {1.0f});
    }
    FlattenedToneCurve const flat = curve.Flatten();
    EXPECT_EQ(flat.GetCurveDataAsText(0), "RGBCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(flat.GetCurveDataAsText(1), "RedCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(flat.GetCurveDataAsText(2), "GreenCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(flat.GetCurveDataAsText(3), "BlueCurve: 2 0 0 0 0 0 0 1 1");
}

TEST(ToneCurveText, NumbersAreWrittenLikePercentG) {
    FlattenedToneCurve flat;
    flat.counts[1] = 2;
    flat.midtones[1] = 0.5f;
    flat.contrast[1] = 1.0f / 3.0f;
    flat.shadows[1] = 0.00001f;
    flat.highlights[1] = -0.25f;
    flat.points[1][0] = {0.0f, 0.1f};
    flat.points[1][1] = {1.0f, 1234567.0f};
    EXPECT_EQ(flat.GetCurveDataAsText(1),
              "RedCurve: 2 0.5 0.333333 1e-05 -0.25 0 0.1 1 1.23457e+06");
}

struct RoundTripCase {
    int channel;
    char const* text;
    char const* expected;  // null: the text itself
};

class ToneCurveTextRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ToneCurveTextRoundTrip, ReadsBackAsWritten) {
    RoundTripCase const& c = GetParam();
    EXPECT_EQ(RoundTrip(c.channel, c.text).toStdString(), c.expected ? c.expected : c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToneCurveTextRoundTrip,
    testing::Values(
        RoundTripCase{0, "RGBCurve: 2 0 0 0 0 0 0 1 1", nullptr},
        RoundTripCase{1, "RedCurve: 3 0.25 -0.5 0.1 0.9 0 0.05 0.4 0.6 1 0.95", nullptr},
        RoundTripCase{2, "GreenCurve: 4 0 0.333333 0 0 0 1 0.2 0.8 0.7 0.3 1 0", nullptr},
        RoundTripCase{3, "BlueCurve: 2 0 0 0 0 0.1 0.2 0.9 0.8", nullptr},
        // Points given out of order come back sorted by input.
        RoundTripCase{0, "RGBCurve: 3 0 0 0 0 1 1 0 0 0.5 0.7",
                      "RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1"},
        // The stored form clamps to [0, 1]; a single point becomes the identity pair.
        RoundTripCase{0, "RGBCurve: 3 0 0 0 0 0 -0.5 0.5 0.5 1.2 1",
                      "RGBCurve: 3 0 0 0 0 0 0 0.5 0.5 1 1"},
        RoundTripCase{0, "RGBCurve: 1 0 0 0 0 0.3 0.4", "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        // Runs of spaces count as one separator.
        RoundTripCase{0, "  RGBCurve:  2 0 0  0 0 0 0 1   1", "RGBCurve: 2 0 0 0 0 0 0 1 1"}));

TEST(ToneCurveText, TwentyFivePointsRoundTripAndMoreAreCut) {
    QString full = "GreenCurve: 25 0 0 0 0";
    for (int i = 0; i < 25; ++i) full += QString(" %1 %2").arg(i / 24.0).arg(1.0 - i / 24.0);
    FlattenedToneCurve flat;
    flat.SetCurveDataFromText(2, full);
    ToneCurve curve;
    curve.Unflatten(flat, ToneCurve::kAllChannels);
    EXPECT_EQ(curve.Flatten().GetCurveDataAsText(2).toStdString(), full.toStdString());

    QString thirty = "RGBCurve: 30 0 0 0 0";
    for (int i = 0; i < 30; ++i) thirty += QString(" %1 %2").arg(i / 29.0).arg(i / 29.0);
    FlattenedToneCurve cut;
    cut.SetCurveDataFromText(0, thirty);
    EXPECT_EQ(cut.counts[0], 25);
    EXPECT_FLOAT_EQ(cut.points[0][24].x, 24 / 29.0f);
}

TEST(ToneCurveText, ModelWithMoreThanTwentyFivePointsKeepsTheLowest) {
    ToneCurve curve;
    for (int i = 0; i < 30; ++i) curve.AddControlPoint(ToneCurve::kBlue, i / 29.0f, {0.5f});
    FlattenedToneCurve const flat = curve.Flatten();
    EXPECT_EQ(flat.counts[3], 25);
    EXPECT_FLOAT_EQ(flat.points[3][24].x, 24 / 29.0f);
}

struct BrokenTextCase {
    char const* name;
    int channel;
    char const* text;
    int count;
    FlattenedToneCurveControlPoint second;
    float midtones;
};

class ToneCurveBrokenText : public testing::TestWithParam<BrokenTextCase> {};

// The record starts with marker values so that untouched fields show.
TEST_P(ToneCurveBrokenText, ReadsWhatIsThereAndLeavesTheRest) {
    BrokenTextCase const& c = GetParam();
    FlattenedToneCurve flat;
    flat.counts[0] = 7;
    flat.midtones[0] = 9.0f;
    for (auto& point : flat.points[0]) point = {0.5f, 0.5f};
    flat.SetCurveDataFromText(c.channel, c.text);
    EXPECT_EQ(flat.counts[0], c.count);
    EXPECT_EQ(flat.midtones[0], c.midtones);
    EXPECT_EQ(flat.points[0][1].x, c.second.x);
    EXPECT_EQ(flat.points[0][1].y, c.second.y);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ToneCurveBrokenText,
    testing::Values(
        // The points the text holds are read, whatever count it announces,
        // and a curve left with one point is the identity.
        BrokenTextCase{"ThreeAnnouncedTwoGivenReadsTwo",
                       0,
                       "RGBCurve: 3 0 0 0 0 0 0 0.3 0.4",
                       2,
                       {0.3f, 0.4f},
                       0.0f},
        BrokenTextCase{
            "LastItemMissingLeavesOnePoint", 0, "RGBCurve: 2 0 0 0 0 0 0 1", 2, {1.0f, 1.0f}, 0.0f},
        BrokenTextCase{
            "OtherChannelsPrefix", 0, "RedCurve: 2 0 0 0 0 0 0 1 1", 7, {0.5f, 0.5f}, 9.0f},
        BrokenTextCase{"Empty", 0, "", 7, {0.5f, 0.5f}, 9.0f},
        BrokenTextCase{"LowerCasePrefix", 0, "rgbcurve: 2 0 0 0 0 0 0 1 1", 7, {0.5f, 0.5f}, 9.0f},
        BrokenTextCase{"TooShortForTheHeader", 0, "RGBCurve: 2 0.5", 7, {0.5f, 0.5f}, 9.0f},
        BrokenTextCase{
            "TabIsNoSeparator", 0, "RGBCurve:\t2 0 0 0 0 0 0 1 1", 7, {0.5f, 0.5f}, 9.0f},
        BrokenTextCase{"NotNumbersReadAsZero", 0, "RGBCurve: two x 0 0 0", 2, {1.0f, 1.0f}, 0.0f},
        // A point that is no number is left out; a curve left with one point
        // is the identity.
        BrokenTextCase{"NanAndInfPointsAreLeftOut",
                       0,
                       "RGBCurve: 2 nan 0 0 0 0 0 inf -inf",
                       2,
                       {1.0f, 1.0f},
                       0.0f},
        BrokenTextCase{"NegativeCountReadsNoPoints",
                       0,
                       "RGBCurve: -4 0.5 0 0 0 0.2 0.2",
                       2,
                       {1.0f, 1.0f},
                       0.5f},
        BrokenTextCase{"CountBeyondAnIntReadsNoPoints",
                       0,
                       "RGBCurve: 99999999999 0 0 0 0 0.1 0.1 0.2 0.3",
                       2,
                       {1.0f, 1.0f},
                       0.0f},
        BrokenTextCase{
            "ChannelOutOfRange", 9, "RGBCurve: 2 0 0 0 0 0 0 1 1", 7, {0.5f, 0.5f}, 9.0f}),
    [](auto const& info) { return std::string(info.param.name); });

// The four adjustments are held to what the editor's sliders offer, -1 to 1
// (-100 to 100 on the sliders); what is no number leaves the adjustment off.
TEST(ToneCurveText, AdjustmentsAreHeldToTheSliders) {
    struct {
        char const* item;
        float expected;
    } const cases[] = {{"0.25", 0.25f}, {"-1", -1.0f},  {"1.5", 1.0f},     {"3e38", 1.0f},
                       {"1e39", 1.0f},  {"-5", -1.0f},  {"-1e300", -1.0f}, {"nan", 0.0f},
                       {"inf", 0.0f},   {"-inf", 0.0f}, {"x", 0.0f}};
    for (auto const& c : cases) {
        FlattenedToneCurve flat;
        ASSERT_TRUE(flat.SetCurveDataFromText(
            1, QStringLiteral("RedCurve: 2 %1 %1 %1 %1 0 0 1 1").arg(c.item)));
        EXPECT_EQ(flat.midtones[1], c.expected) << c.item;
        EXPECT_EQ(flat.contrast[1], c.expected) << c.item;
        EXPECT_EQ(flat.shadows[1], c.expected) << c.item;
        EXPECT_EQ(flat.highlights[1], c.expected) << c.item;
    }
}

// The curve a render samples from a text.
ToneCurve CurveOf(QString const& master) {
    FlattenedToneCurve flat;
    for (int c = 0; c < 4; ++c)
        flat.SetCurveDataFromText(c, FilmRenderValues::IdentityToneCurveText(c));
    flat.SetCurveDataFromText(0, master);
    ToneCurve curve;
    curve.Unflatten(flat, ToneCurve::kAllChannels);
    return curve;
}

// Adjustments beyond the sliders give the picture of the sliders' ends, and
// points that are no numbers the picture of the curve without them.
TEST(ToneCurveText, HostileNumbersSampleAsWhatTheEditorOffers) {
    QString const nanPoints = "RGBCurve: 25 0 0 0 0" + QString(" nan nan").repeated(25);
    struct {
        QString text;
        QString offered;
    } const cases[] = {
        {"RGBCurve: 2 3e38 0 0 0 0 0 1 1", "RGBCurve: 2 1 0 0 0 0 0 1 1"},
        {"RGBCurve: 2 -3e38 -7 1e30 nan 0 0 1 1", "RGBCurve: 2 -1 -1 1 0 0 0 1 1"},
        {nanPoints, "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        {"RGBCurve: 3 0 0 0 0 nan 0.2 0.5 0.7 1 1", "RGBCurve: 2 0 0 0 0 0.5 0.7 1 1"},
        {"RGBCurve: 4 0 0 0 0 0 0 0.5 nan 0.5 0.7 1 1", "RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1"},
        {"RGBCurve: 3 0 0 0 0 -1 -2 0.5 9 3 0.5", "RGBCurve: 3 0 0 0 0 0 0 0.5 1 1 0.5"},
    };
    for (auto const& c : cases) {
        ToneCurve held = CurveOf(c.text);
        ToneCurve offered = CurveOf(c.offered);
        for (int i = -2; i <= 42; ++i) {
            float const x = i / 40.0f;
            ASSERT_EQ(held.Sample(ToneCurve::kMaster, x), offered.Sample(ToneCurve::kMaster, x))
                << c.text.toStdString() << " at " << x;
        }
    }
    // Without the held points the curve of NaN points would be a single point.
    EXPECT_NEAR(CurveOf(nanPoints).Sample(ToneCurve::kMaster, 0.6f), 0.6f, 1e-6f);
}

// A curve text the editor cannot write reads as the nearest curve it writes:
// the points the text holds where it announces more, the identity where fewer
// than two inputs are left. The picture, the editor and a file written again
// all show that curve.
TEST(ToneCurveText, CurvesTheEditorCannotMakeReadAsOnesItMakes) {
    struct {
        QString text;
        QString made;
    } const cases[] = {
        {"RGBCurve: 1 0 0 0 0 0.3 0.4", "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        {"RGBCurve: 1 0.5 0 -0.25 0 0.3 0.4", "RGBCurve: 2 0.5 0 -0.25 0 0 0 1 1"},
        {"RGBCurve: 0 0 0.2 0 0", "RGBCurve: 2 0 0.2 0 0 0 0 1 1"},
        {"RGBCurve: 2 0 0 0 0 0.5 0.2 0.5 0.8", "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        {"RGBCurve: 3 0 0 0 0 1.5 0.2 2 0.8 7 0", "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        {"RGBCurve: 3 0 0 0 0 0.2 0.3 1 1", "RGBCurve: 2 0 0 0 0 0.2 0.3 1 1"},
        {"RGBCurve: 5 0 0 0 0 0 0.1 0.5 0.7 1 1", "RGBCurve: 3 0 0 0 0 0 0.1 0.5 0.7 1 1"},
        {"RGBCurve: 3 0 0 0 0 0 0.2 0.5 0.7 1", "RGBCurve: 2 0 0 0 0 0 0.2 0.5 0.7"},
        {"RGBCurve: 25 0 0 0 0 0.3 0.4", "RGBCurve: 2 0 0 0 0 0 0 1 1"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ToneCurve read = CurveOf(c.text);
        ToneCurve made = CurveOf(c.made);
        for (int i = -2; i <= 42; ++i) {
            float const x = i / 40.0f;
            ASSERT_EQ(read.Sample(ToneCurve::kMaster, x), made.Sample(ToneCurve::kMaster, x))
                << "at " << x;
        }
        EXPECT_EQ(read.Flatten().GetCurveDataAsText(0), c.made);
    }
    // Without the rule a single point would map every input to its output.
    EXPECT_NEAR(CurveOf("RGBCurve: 1 0 0 0 0 0.3 0.4").Sample(ToneCurve::kMaster, 0.8f), 0.8f,
                1e-6f);
}

// A setting that lacks a channel's text leaves a zero-filled channel; the curve
// built from it must still sample soundly.
TEST(ToneCurveText, MissingChannelTextGivesASoundCurve) {
    FlattenedToneCurve flat;
    EXPECT_TRUE(flat.SetCurveDataFromText(0, "RGBCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1"));
    EXPECT_FALSE(flat.SetCurveDataFromText(1, "garbage"));
    EXPECT_TRUE(flat.SetCurveDataFromText(2, "GreenCurve: -3 0 0 0 0"));
    ToneCurve curve;
    curve.Unflatten(flat, ToneCurve::kAllChannels);
    EXPECT_NEAR(curve.Sample(ToneCurve::kMaster, 0.5f), 0.6f, 1e-6f);
    for (Channel c : {ToneCurve::kRed, ToneCurve::kGreen, ToneCurve::kBlue}) {
        EXPECT_EQ(curve.Sample(c, 0.25f), 0.25f);
        EXPECT_EQ(curve.Sample(c, -1.0f), 0.0f);
        EXPECT_EQ(curve.Sample(c, 2.0f), 1.0f);
    }
    // Written again, each empty channel is stored as the identity.
    EXPECT_EQ(curve.Flatten().GetCurveDataAsText(1), "RedCurve: 2 0 0 0 0 0 0 1 1");
}

TEST(ToneCurveText, UnflattenOneChannelKeepsTheOthersAndTheSelection) {
    ToneCurve curve;
    curve.Reset(ToneCurve::kAllChannels);
    curve.AddControlPoint(ToneCurve::kRed, 0.5f, {0.9f});
    curve.AddControlPoint(ToneCurve::kMaster, 0.5f, {0.9f});
    ASSERT_EQ(curve.SelectControlPoint(ToneCurve::kMaster, 0.5f), 0);
    FlattenedToneCurve flat;
    flat.SetCurveDataFromText(0, "RGBCurve: 3 0.1 0 0 0 0 0 0.4 0.3 0.4 0.8");
    curve.Unflatten(flat, ToneCurve::kMaster);
    EXPECT_EQ(curve.GetControlPoints(ToneCurve::kMaster).size(), 2u);  // later duplicate wins
    EXPECT_EQ(curve.GetControlPoints(ToneCurve::kMaster).at(0.4f).y, 0.8f);
    EXPECT_EQ(curve.GetMidtones(ToneCurve::kMaster), 0.1f);
    EXPECT_EQ(curve.GetSelection(ToneCurve::kMaster), 0.5f);
    EXPECT_EQ(curve.GetControlPoints(ToneCurve::kRed).size(), 3u);
}

}  // namespace
