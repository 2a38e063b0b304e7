/*
 * Tests the channel mixer at two levels: the arithmetic that brings three weights to a total of a
 * hundred, and the control that shows them as sliders, number boxes and an equalize checkbox. A
 * mix travels as one text of three numbers and a flag, loaded with SetValueWithKey and sent back
 * through ValueChanged. The control keeps the exact numbers beside the whole-number slider
 * positions, so most tests check both. MixerLog records the signals in order, and is attached
 * after loading where just the user's action should be seen.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialog/CustomSlider.h"
#include "dialog/NumberBoxes.h"
#include "framework/ParameterKey.h"
#include "panels/ChannelMixEqualize.h"
#include "panels/ChannelMixerControl.h"
#include "panels/PanelsTestSupport.h"

namespace {

using namespace panels_test;

constexpr int kMixerKey = "BWcm"_key;

// The three weights are passed to EqualizeOthers in this order. It keeps the first one and returns
// replacements for the other two, expected here as first and second.
struct EqualizeCase {
    double a, b, c;
    double first, second;
    char const* why;
};

TEST(EqualizeOthers, SharesWhatIsLeftOfAHundredByTheFirstRuleThatApplies) {
    // The order of the rules matters. For 0, 10, 30 the remaining 100 is split 1 to 3, giving 25
    // and 75. For 20, 0, 40 the gap is 100 - 20 - 40 = 40, and half goes to each: 20 and 60. For
    // 40, 0, 80 the gap is -20, so the zero stays and the other drops to 60.
    EqualizeCase const cases[] = {
        {40, 33, 33, 30, 30, "in proportion, equal shares"},
        {41, 33, 33, 29.5, 29.5, "halves are kept, not truncated"},
        {0, 10, 30, 25, 75, "in proportion to the two others"},
        {50, 25, 25, 25, 25, "already a hundred: unchanged"},
        {40, 0, 0, 30, 30, "both others zero: halves"},
        {40, 0.00005, -0.00005, 30, 30, "within the tolerance counts as zero"},
        {40, 0, 80, 0, 60, "first zero, second takes the rest"},
        {20, 0, 40, 20, 60, "first zero, the gap is halved"},
        {40, 80, 0, 60, 0, "second zero, first takes the rest"},
        {20, 40, 0, 60, 20, "second zero, the gap is halved"},
        {50, 20, -20, 20, 30, "opposite signs cancel: the smaller takes it all"},
        {50, -20, 20, 30, 20, "opposite signs cancel: the smaller is the first"},
        {-100, 100, 1, 100, 100, "an excess of the first moves to the second"},
        {0, 5, -3, 100, -100, "the second's excess rule overrides the first's"},
    };
    for (EqualizeCase const& c : cases) {
        OtherChannels const got = EqualizeOthers(c.a, c.b, c.c);
        EXPECT_NEAR(got.first, c.first, 1e-9) << c.why;
        EXPECT_NEAR(got.second, c.second, 1e-9) << c.why;
        // The limit wins over the total. For 0, 5, -3 the proportional shares would be 250 and
        // -150; both are held at the limit, and 0 + 100 - 100 gives 0, not a hundred.
        EXPECT_LE(std::abs(got.first), kMixLimit) << c.why;
        EXPECT_LE(std::abs(got.second), kMixLimit) << c.why;
    }
}

TEST(ChannelMixerText, ShortestFormWithSixSignificantDigits) {
    EXPECT_EQ(ChannelMixerText(100.0 / 3.0, 100, -12.5, true), "33.3333 100 -12.5 1");
    // Negative zero must be written as plain 0, or an unchanged mix could yield a different text.
    EXPECT_EQ(ChannelMixerText(-0.0, 0, 500.0 / 3.0, false), "0 0 166.667 0");
    EXPECT_EQ(ChannelMixerText(33.33, 1e-7, 0, true), "33.33 1e-07 0 1");
}

// Everything the control told the dialog, in order: "value <text>" or "undo".
struct MixerLog {
    explicit MixerLog(ChannelMixerControl& mixer) {
        QObject::connect(&mixer, &ParameterControl::ValueChanged, [this](int key, QVariant v) {
            EXPECT_EQ(key, kMixerKey);
            entries.push_back("value " + v.toString().toStdString());
        });
        QObject::connect(&mixer, &ChannelMixerControl::AddUndoStep,
                         [this] { entries.push_back("undo"); });
    }
    std::vector<std::string> entries;
};

// Gives the positions in red, green, blue order, the same order as the numbers in the mix text.
std::vector<int> SliderPositions(ChannelMixerControl const& mixer) {
    return {mixer.RedSlider()->value(), mixer.GreenSlider()->value(), mixer.BlueSlider()->value()};
}

TEST(ChannelMixerControl, ShowsALoadedMixWithoutRoundingItOrReportingIt) {
    ChannelMixerControl mixer(kMixerKey);
    // Attached before loading, unlike in most tests below, because here the point is that loading
    // reports nothing.
    MixerLog log(mixer);
    mixer.SetValueWithKey(kMixerKey, QStringLiteral("33.33 33.33 33.33 1"));
    EXPECT_TRUE(mixer.EqualizeBox()->isChecked());
    EXPECT_EQ(SliderPositions(mixer), (std::vector<int>{33, 33, 33}));
    EXPECT_EQ(mixer.RedBox()->value(), 33);
    EXPECT_DOUBLE_EQ(mixer.MixRed(), 33.33);
    EXPECT_DOUBLE_EQ(mixer.MixBlue(), 33.33);

    // Texts the control cannot take, another key, and a flag other than 1.
    for (char const* text : {"10 20 30", "10 20  30 1", "", "10 20 30 1 0"})
        mixer.SetValueWithKey(kMixerKey, QString::fromLatin1(text));
    // The text is valid and its flag is 0, so if the key were ignored the box would be cleared and
    // the checks below would fail.
    mixer.SetValueWithKey("BW1s"_key, QStringLiteral("10 20 30 0"));
    EXPECT_TRUE(mixer.EqualizeBox()->isChecked());
    EXPECT_DOUBLE_EQ(mixer.MixGreen(), 33.33);
    // Numbers as a render reads them: what is no number the default's weight.
    mixer.SetValueWithKey(kMixerKey, QStringLiteral("x 20 30 2"));
    EXPECT_FALSE(mixer.EqualizeBox()->isChecked());
    EXPECT_EQ(SliderPositions(mixer), (std::vector<int>{33, 20, 30}));
    EXPECT_DOUBLE_EQ(mixer.MixRed(), 33.33);
    EXPECT_TRUE(log.entries.empty());
}

// The channel is an index into the test's array of sliders. The sent text carries exact numbers,
// while the slider positions are those numbers cut to whole ones: 29.5 shows as 29 and 35.7143 as
// 35.
struct MoveCase {
    char const* loaded;
    int channel;  // 0 red, 1 green, 2 blue
    int position;
    char const* sent;
    std::vector<int> sliders;
};

TEST(ChannelMixerControl, MovingASliderSendsTheMixWithTheOthersKeptOrEqualized) {
    // With 20 30 50 and green moved to 50, red and blue share the other 50 in their old ratio of
    // 20 to 50: 14.2857 and 35.7143. With the flag at 0 there is no sharing and the total may be
    // anything.
    MoveCase const cases[] = {
        // Channels the user did not move keep their exact numbers.
        {"33.33 33.33 33.33 0", 0, 40, "40 33.33 33.33 0", {40, 33, 33}},
        {"33 33 33 1", 0, 40, "40 30 30 1", {40, 30, 30}},
        {"33 33 33 1", 0, 41, "41 29.5 29.5 1", {41, 29, 29}},
        {"20 30 50 1", 1, 50, "14.2857 50 35.7143 1", {14, 50, 35}},
        {"20 30 50 1", 2, 0, "40 60 0 1", {40, 60, 0}},
        // A loaded number beyond the sliders is brought into their range.
        {"250 -20 0 0", 1, -10, "100 -10 0 0", {100, -10, 0}},
    };
    for (MoveCase const& c : cases) {
        ChannelMixerControl mixer(kMixerKey);
        mixer.SetValueWithKey(kMixerKey, QString::fromLatin1(c.loaded));
        MixerLog log(mixer);
        CustomSlider* const sliders[] = {mixer.RedSlider(), mixer.GreenSlider(),
                                         mixer.BlueSlider()};
        sliders[c.channel]->setValue(c.position);
        // Exactly one entry is expected although equalizing moves all three sliders: the sliders
        // moved by the control itself must not report again. Setting a position in code adds no
        // undo step either.
        EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("value ") + c.sent}))
            << c.loaded;
        EXPECT_EQ(SliderPositions(mixer), c.sliders) << c.loaded;
    }
}

TEST(ChannelMixerControl, CheckingEqualizeSharesTheGapAndAddsAnUndoStep) {
    struct {
        char const* loaded;
        char const* sent;
        std::vector<int> sliders;
    } const cases[] = {
        {"33 33 33 0", "33.3333 33.3333 33.3333 1", {33, 33, 33}},
        {"50 50 50 0", "33.3333 33.3333 33.3333 1", {33, 33, 33}},
        // Red would pass its slider's end: it stops there and the others follow.
        {"100 -100 -100 0", "100 0 0 1", {100, 0, 0}},
        {"-100 -100 100 0", "-33.3333 33.3333 100 1", {-33, 33, 100}},
    };
    for (auto const& c : cases) {
        ChannelMixerControl mixer(kMixerKey);
        mixer.SetValueWithKey(kMixerKey, QString::fromLatin1(c.loaded));
        MixerLog log(mixer);
        mixer.EqualizeBox()->click();
        // The value has to come before the undo step, so that the new mix is already known when
        // the step is recorded.
        EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("value ") + c.sent, "undo"}))
            << c.loaded;
        EXPECT_EQ(SliderPositions(mixer), c.sliders) << c.loaded;
    }
    ChannelMixerControl mixer(kMixerKey);
    // A loaded mix is taken as it stands: 50 50 50 totals 150 with the flag set and is not
    // equalized. Clearing the box changes the flag alone and keeps the numbers.
    mixer.SetValueWithKey(kMixerKey, QStringLiteral("50 50 50 1"));
    MixerLog log(mixer);
    mixer.EqualizeBox()->click();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"value 50 50 50 0", "undo"}));
}

TEST(ChannelMixerControl, TypedNumbersMoveTheSliderAndAReleasedDragAddsAnUndoStep) {
    ChannelMixerControl mixer(kMixerKey);
    mixer.SetValueWithKey(kMixerKey, QStringLiteral("33.33 33.33 33.33 0"));
    mixer.resize(300, mixer.sizeHint().height());
    mixer.show();
    // The mouse positions below are computed from the slider's width, which is settled once the
    // window has been laid out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mixer));
    MixerLog log(mixer);
    mixer.RedBox()->setValue(60);
    EXPECT_EQ(mixer.RedSlider()->value(), 60);
    // A typed number sends the value without an undo step, and the other two keep their 33.33.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"value 60 33.33 33.33 0"}));

    log.entries.clear();
    CustomSlider* const green = mixer.GreenSlider();
    // Two pixels in from the right edge keeps the release inside the widget.
    QPoint const end(green->width() - 2, green->height() / 2);
    Press(green, QPoint(green->width() / 2, green->height() / 2));
    Drag(green, end);
    Release(green, end);
    // How many values a drag reports is left open; what is fixed is at least one value, then a
    // single undo step at the very end, so one drag is undone as a whole.
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_EQ(log.entries.back(), "undo");
    EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "undo"), 1);
    EXPECT_GT(green->value(), 50);

    // The picture is written for looking at; nothing in the test compares it.
    mixer.grab().save(OutputPath(QStringLiteral("channel_mixer_control.png")));
}

}  // namespace
