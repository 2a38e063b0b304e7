// Check box, list box and random-seed controls.
#include <gtest/gtest.h>

#include <QTest>

#include "ControlHarness.h"
#include "dialog/CheckboxControl.h"
#include "dialog/ListBoxControl.h"
#include "dialog/RandomSeedControl.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using namespace dialog_test;

// Drives a check box, a list box and a random-seed control through their widgets or through
// SetValueWithKey, and reads from a SignalLog what they send. A user's change arrives as a value
// report followed by an undo report, which is why the checks index reports in pairs. Values set
// from outside stay silent in the list box and seed control, while the check box reports them once
// without an undo step. Typed seeds also depend on the live filter, whose stored parameter tells
// whether a seed is new.
constexpr int kChoiceKey = "RndS"_key;

TEST(CheckboxControl, AClickSendsTheNewValueThenOneUndoStepAndAnUpdateEchoesOnce) {
    CheckboxControl control(kChoiceKey, "Halation", "tip");
    control.show();
    SignalLog log(&control);
    control.CheckBox()->click();
    ASSERT_EQ(log.reports.size(), 2);
    EXPECT_EQ(log.reports[0].value, QVariant(true));
    EXPECT_TRUE(log.reports[1].undo);

    log.Clear();
    // The click left the box checked, so false is a real change here and not a repeat of the shown
    // state.
    control.SetValueWithKey(kChoiceKey, false);
    ASSERT_EQ(log.reports.size(), 1);
    EXPECT_FALSE(log.reports[0].undo);
    EXPECT_EQ(log.reports[0].value, QVariant(false));
}

struct ListCase {
    char const* name;
    QVariant value;
    int expectedIndex;
};

class ListBoxFallback : public testing::TestWithParam<ListCase> {};

// The items 10, 20 and 30 sit at indexes 0 to 2. A carried value wins, so 20 gives index 1;
// otherwise the number counts items from one, so 2 also gives index 1. Zero, negative numbers and
// text leave no item chosen, which Qt shows as index -1.
TEST_P(ListBoxFallback, ChoosesTheItemOfTheValueOrTheItemItNumbers) {
    ListBoxControl control(kChoiceKey, "Film", "tip");
    for (int v : {10, 20, 30}) control.AddPair(v, QString::number(v));
    // No case expects index 2, so a control that ignored the value would fail every one. Moving
    // there before the log exists keeps this change out of the reports.
    control.ComboBox()->setCurrentIndex(2);
    SignalLog log(&control);
    control.SetValueWithKey(kChoiceKey, GetParam().value);
    EXPECT_EQ(control.ComboBox()->currentIndex(), GetParam().expectedIndex);
    EXPECT_TRUE(log.reports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Values, ListBoxFallback,
                         testing::Values(ListCase{"CarriedValue", 20, 1},
                                         ListCase{"ItemNumberTwo", 2, 1},
                                         ListCase{"NumberPastTheItems", 3, 0},
                                         ListCase{"Zero", 0, -1}, ListCase{"Negative", -7, -1},
                                         ListCase{"Text", QStringLiteral("abc"), -1}),
                         [](auto const& info) { return std::string(info.param.name); });

// Qt makes the first item added to an empty combo box current, which sends 10; adding 20 leaves
// the current index alone and so sends nothing.
TEST(ListBoxControl, ItemsCarryTheirValuesAndTheFirstBecomesCurrent) {
    ListBoxControl control(kChoiceKey, "Film", "tip");
    SignalLog log(&control);
    control.AddPair(10, "Ten");
    control.AddPair(20, "Twenty");
    EXPECT_EQ(control.ComboBox()->currentIndex(), 0);
    ASSERT_EQ(log.reports.size(), 1);
    EXPECT_EQ(log.reports[0].value, QVariant(10));
    EXPECT_EQ(control.ComboBox()->itemData(1, Qt::UserRole), QVariant(20));
}

TEST(ListBoxControl, ChoosingTheCurrentItemAgainOnlyRecordsAnUndoStep) {
    ListBoxControl control(kChoiceKey, "Film", "tip");
    for (int v : {10, 20, 30}) control.AddPair(v, QString::number(v));
    SignalLog log(&control);
    // Index 0 is already current, so no index change happens; the signal is emitted by hand to
    // stand for the user picking the same row.
    emit control.ComboBox()->activated(0);
    ASSERT_EQ(log.reports.size(), 1);
    EXPECT_TRUE(log.reports[0].undo);
}

TEST(RandomSeedControl, TheButtonDrawsASeedBelowTenThousandAndSendsIt) {
    RandomSeedControl control(kChoiceKey);
    SignalLog log(&control);
    for (int i = 0; i < 200; ++i) control.Button()->click();
    // Two reports per click, 200 clicks: even indexes hold seeds, odd ones undo steps, and 398 is
    // the last seed. A seed drawn twice in a row must still be sent to reach 400.
    ASSERT_EQ(log.reports.size(), 400);
    for (int i = 0; i < 400; i += 2) {
        int const seed = log.reports[i].value.toInt();
        EXPECT_GE(seed, 0);
        EXPECT_LE(seed, 9998);
        EXPECT_TRUE(log.reports[i + 1].undo);
    }
    EXPECT_EQ(control.SeedField()->text(), log.reports[398].value.toString());
}

struct SeedCase {
    char const* name;
    QString typed;
    QString shownAfter;
    bool sent;
};

class SeedField : public testing::TestWithParam<SeedCase> {};

TEST_P(SeedField, CommitsATypedSeedOnFocusLossOnlyWhenItIsNew) {
    framework_test::LiveFilterScope live;
    // The typed text is compared with this stored 1234, so the "Stored" case sends nothing
    // although the field lost focus.
    live.live->currentParameters.SetParameter(kChoiceKey, 1234);
    RandomSeedControl control(kChoiceKey);
    control.SetValueWithKey(kChoiceKey, 1234);
    SignalLog log(&control);
    control.SeedField()->setText(GetParam().typed);
    FocusOut(control.SeedField());
    EXPECT_EQ(control.SeedField()->text(), GetParam().shownAfter);
    if (GetParam().sent) {
        ASSERT_EQ(log.reports.size(), 2);
        EXPECT_EQ(log.reports[0].value, QVariant(GetParam().typed.toInt()));
        EXPECT_TRUE(log.reports[1].undo);
    } else {
        EXPECT_TRUE(log.reports.isEmpty());
    }
}

// Zero, empty text and letters all turn into a shown 1 that is not sent. The letters can get in
// because setText bypasses any input validator.
INSTANTIATE_TEST_SUITE_P(
    Texts, SeedField,
    testing::Values(SeedCase{"New", "42", "42", true}, SeedCase{"Largest", "9999", "9999", true},
                    SeedCase{"Stored", "1234", "1234", false}, SeedCase{"Zero", "0", "1", false},
                    SeedCase{"Empty", "", "1", false}, SeedCase{"NoNumber", "ab", "1", false}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(RandomSeedControl, TheFieldTakesAtMostFourDigitsAndNoNegativeSeed) {
    RandomSeedControl control(kChoiceKey);
    control.show();
    QLineEdit* const field = control.SeedField();
    // Real key events are needed here, since they pass through the field's input checks: the fifth
    // digit is dropped, and so is the minus sign while its 5 stays.
    QTest::keyClicks(field, QStringLiteral("12345"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("-5"));
    EXPECT_EQ(field->text(), QStringLiteral("5"));
}

TEST(RandomSeedControl, WithoutALiveFilterATypedSeedIsSent) {
    RandomSeedControl control(kChoiceKey);
    SignalLog log(&control);
    control.SeedField()->setText(QStringLiteral("7"));
    FocusOut(control.SeedField());
    ASSERT_EQ(log.Values().size(), 1);
    EXPECT_EQ(log.Values()[0].value, QVariant(7));
}

// Zero stays "0" here, unlike a typed zero, which becomes 1 on focus loss.
TEST(RandomSeedControl, ADialogValueIsShownAsItIs) {
    RandomSeedControl control(kChoiceKey);
    SignalLog log(&control);
    control.SetValueWithKey(kChoiceKey, 0);
    EXPECT_EQ(control.SeedField()->text(), QStringLiteral("0"));
    control.SetValueWithKey(kChoiceKey, QStringLiteral("55"));
    EXPECT_EQ(control.SeedField()->text(), QStringLiteral("55"));
    EXPECT_TRUE(log.reports.isEmpty());
}

}  // namespace
