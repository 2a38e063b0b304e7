// Slider controls: position and value mappings, snapping, double-clicks and
// the number boxes' keys and focus rules.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLocale>
#include <QTest>
#include <memory>
#include <ostream>

#include "ControlHarness.h"
#include "dialog/DoubleSliderControl.h"
#include "dialog/IntSliderControl.h"
#include "framework/ParameterKey.h"
#include "support/OutputPath.h"

namespace {

using namespace dialog_test;

// The controls here share this one key; SetValueWithKey has to be given the same key that the
// control was built with.
constexpr int kSliderKey = "CFgr"_key;

// Shows a control at a usable size, as a panel would.
template <class Control>
void Place(Control& control) {
    // The fixed width gives the pointer tests enough pixels for their distances, while the height
    // is the control's own hint, so that the layout under test is not stretched.
    control.resize(400, control.sizeHint().height());
    control.show();
}

// Reduces the logged value reports to their bare values, in the order they were sent, so that a
// test can compare the whole sequence at once.
QVector<QVariant> SentValues(SignalLog const& log) {
    QVector<QVariant> values;
    for (Report const& r : log.Values()) values.push_back(r.value);
    return values;
}

// Looks for an unbroken black line in the middle column of the drawn widget, from row 8 down to a
// row that depends on the height: at 41 pixels that is (41 - 13) / 4 + 5 = 12. One pixel of
// another colour is enough to answer false. The height must be at least 25 for the loop to look at
// a row.
bool HasCentreMark(CustomSlider* slider) {
    QImage const image = slider->grab().toImage();
    int const x = slider->width() / 2;
    int const bottom = (slider->height() - 13) / 4 + 5;
    for (int y = 8; y <= bottom; ++y) {
        if (image.pixelColor(x, y) != QColor(Qt::black)) return false;
    }
    return true;
}

TEST(IntSlider, ASymmetricRangeShowsACentreMarkAndSnapsToZeroNearIt) {
    IntSliderControl control(kSliderKey, "Tint", "", -100, 100);
    Place(control);
    CustomSlider* const slider = control.Slider();
    EXPECT_TRUE(HasCentreMark(slider));
    // The log is attached before the press because the checks below count the whole drag: the
    // pressed value comes first, the snapped 0 later, and everything up to the release makes a
    // single undo step.
    SignalLog log(&control);
    int const y = slider->GrooveRect().center().y();
    Press(slider, {10, y});
    int const pressed = slider->value();
    EXPECT_LT(pressed, -50) << "a press puts the handle under the pointer";
    int const centre = slider->width() / 2;
    // Three pixels off the centre are worth more than one unit, since 200 units share at most 400
    // pixels, so an exact 0 can only come from snapping.
    Move(slider, {centre + 3, y});
    EXPECT_EQ(slider->value(), 0);
    Move(slider, {centre + 40, y});
    EXPECT_GT(slider->value(), 10) << "beyond the snap distance the drag goes on";
    Release(slider, {centre + 40, y});
    QVector<QVariant> const values = SentValues(log);
    ASSERT_GE(values.size(), 3);
    EXPECT_EQ(values[0].toInt(), pressed);
    EXPECT_TRUE(values.contains(QVariant(0)));
    EXPECT_EQ(log.UndoSteps(), 1);
}

TEST(IntSlider, AOneSidedRangeHasNoCentreMarkAndNoSnapping) {
    IntSliderControl control(kSliderKey, "Grain", "", 0, 100);
    Place(control);
    CustomSlider* const slider = control.Slider();
    EXPECT_FALSE(HasCentreMark(slider));
    int const y = slider->GrooveRect().center().y();
    Press(slider, {10, y});
    // Nearly the same place as in the symmetric test, but here the middle of the range is about
    // 50, so a value above 40 shows that the handle was not pulled to zero.
    Move(slider, {slider->width() / 2 + 2, y});
    EXPECT_GT(slider->value(), 40);
    Release(slider, {slider->width() / 2 + 2, y});
}

// One kind of slider for the label test. The limits are whole numbers even for the floating
// control, which takes them as doubles.
struct LabelCase {
    char const* name;
    bool floating;
    int min, max;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(LabelCase const& c, std::ostream* out) {
    *out << c.name;
}

class SliderLabelBand : public testing::TestWithParam<LabelCase> {};

// The style centres its groove in whatever rectangle it is given; the label
// above must stay readable, and a press must still land where it is drawn.
TEST_P(SliderLabelBand, GrooveAndHandleStayBelowTheLabel) {
    LabelCase const& c = GetParam();
    std::unique_ptr<SliderControl> control;
    if (c.floating) {
        control = std::make_unique<DoubleSliderControl>(kSliderKey, "Overall Grain Strength", "",
                                                        c.min, c.max);
    } else {
        control = std::make_unique<IntSliderControl>(kSliderKey, "Overall Grain Strength", "",
                                                     c.min, c.max);
    }
    Place(*control);
    CustomSlider* const slider = control->Slider();
    EXPECT_EQ(slider->height(), slider->sizeHint().height()) << "the control keeps its size";
    // The rectangle that the text really fills inside the label area, so the overlap check follows
    // the font in use rather than a fixed height.
    QRect const text = slider->fontMetrics().boundingRect(
        slider->LabelRect(), Qt::AlignLeft | Qt::AlignTop, slider->Label());
    QRect const groove = slider->GrooveRect();
    EXPECT_FALSE(groove.intersects(text))
        << "groove top " << groove.top() << ", text bottom " << text.bottom();
    EXPECT_GE(groove.top(), slider->LabelRect().bottom());

    SignalLog log(control.get());
    // QRect's right() is the last column inside the rectangle, so both presses land one pixel in
    // from an end of the groove and must still reach the exact limit of the range.
    Press(slider, {groove.right() - 1, groove.center().y()});
    EXPECT_EQ(slider->value(), slider->maximum()) << "a press at the groove's end";
    Release(slider, {groove.right() - 1, groove.center().y()});
    Press(slider, {groove.left() + 1, groove.center().y()});
    EXPECT_EQ(slider->value(), slider->minimum()) << "a press at the groove's start";
    Release(slider, {groove.left() + 1, groove.center().y()});
    // Each press and release pair closes a step of its own, unlike a drag, which makes one step
    // however many values it sends.
    EXPECT_EQ(log.UndoSteps(), 2);

    // The picture is kept for looking at by eye. The case name is part of the file name, so it
    // must be unique and fit for a path.
    QString const file = QStringLiteral("slider_label_%1.png").arg(QString::fromLatin1(c.name));
    EXPECT_TRUE(slider->grab().save(velmo::test::OutputPath(file)));
}

// The names become test names, so they may hold only letters, digits and underscores and must
// differ from each other.
INSTANTIATE_TEST_SUITE_P(Kinds, SliderLabelBand,
                         testing::Values(LabelCase{"Floating", true, 0, 200},
                                         LabelCase{"Symmetric", false, -100, 100},
                                         LabelCase{"OneSided", false, 0, 100}),
                         [](auto const& info) { return std::string(info.param.name); });

// A double-click should give 0 where the range contains it, and otherwise the end nearer to zero:
// 10 for the range 10 to 50, and 0.5 for 0.5 to 1.5.
struct DoubleClickCase {
    char const* name;
    double min, max, start, expected;
    bool floating;
};

class SliderDoubleClick : public testing::TestWithParam<DoubleClickCase> {};

TEST_P(SliderDoubleClick, GoesToZeroOrTheNearerEnd) {
    DoubleClickCase const& c = GetParam();
    std::unique_ptr<SliderControl> control;
    if (c.floating) {
        control = std::make_unique<DoubleSliderControl>(kSliderKey, "x", "", c.min, c.max);
    } else {
        control = std::make_unique<IntSliderControl>(kSliderKey, "x", "", int(c.min), int(c.max));
    }
    Place(*control);
    // The start value differs from the expected one, so the double-click has a change to report.
    // It is set before the log exists, which leaves only the double-click's own report to count.
    control->SetValueWithKey(kSliderKey, c.start);
    SignalLog log(control.get());
    // The pointer is near the left end, where a plain press on the symmetric range would give a
    // value close to -100. The expected 0 there shows that the result does not come from the
    // pointer's position.
    DoubleClick(control->Slider(), {5, control->Slider()->GrooveRect().center().y()});
    ASSERT_EQ(log.Values().size(), 1);
    EXPECT_DOUBLE_EQ(log.Values()[0].value.toDouble(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SliderDoubleClick,
                         testing::Values(DoubleClickCase{"Symmetric", -100, 100, 50, 0, false},
                                         DoubleClickCase{"FromZero", 0, 100, 50, 0, false},
                                         DoubleClickCase{"AboveZero", 10, 50, 30, 10, false},
                                         DoubleClickCase{"Floating", 0.5, 1.5, 1.0, 0.5, true}),
                         [](auto const& info) { return std::string(info.param.name); });

// The position is the share of the range times 1000: for 1.0 in 0.5 to 1.5 that is 0.5 / 1.0 *
// 1000 = 500. Setting the value by key moves the handle silently, whereas setting it on the number
// box sends it.
TEST(DoubleSlider, MapsValuesOntoAThousandPositions) {
    DoubleSliderControl control(kSliderKey, "Blur", "", 0.5, 1.5);
    Place(control);
    SignalLog log(&control);
    control.SetValueWithKey(kSliderKey, 1.0);
    EXPECT_EQ(control.Slider()->value(), 500);
    EXPECT_TRUE(log.reports.isEmpty());

    // Stepping away to 0.8 first makes the return to 1.0 a real change, so both calls have
    // something to send.
    control.SpinBox()->setValue(0.8);
    control.SpinBox()->setValue(1.0);
    EXPECT_EQ(control.Slider()->value(), 500);
    EXPECT_EQ(SentValues(log), (QVector<QVariant>{0.8, 1.0}));
}

// The number box writes and reads the user's way (a decimal comma in
// German); the value sent is the number itself.
struct LocalNumbers {
    QLocale locale;
    char const* drawn;  // 0.337 as the box shows it
    char const* typed;  // 1.5 as the user types it
};
// Both locales are named outright, so the expected texts do not depend on the settings of the
// machine that runs the test.
LocalNumbers const kLocalNumbers[] = {{QLocale::c(), "0.34", "1.5"},
                                      {QLocale(QLocale::German, QLocale::Germany), "0,34", "1,5"}};

TEST(DoubleSlider, ADragSendsEveryDigitWhileTheBoxShowsTwo) {
    for (LocalNumbers const& numbers : kLocalNumbers) {
        DoubleSliderControl control(kSliderKey, "Amount", "", 0.0, 1.0);
        // Child widgets inherit the locale of their parent, so setting it on the control reaches
        // the number box as well.
        control.setLocale(numbers.locale);
        Place(control);
        SignalLog log(&control);
        control.Slider()->setValue(337);
        // Exactly one report means that updating the box does not send its rounded number as a
        // second value; a value read back from the box would be 0.34 instead of 0.337.
        ASSERT_EQ(log.Values().size(), 1);
        EXPECT_DOUBLE_EQ(log.Values()[0].value.toDouble(), 0.337);
        EXPECT_EQ(control.SpinBox()->text(), numbers.drawn);
    }
}

TEST(SliderTyping, MovesTheSliderWithoutSendingAValue) {
    for (LocalNumbers const& numbers : kLocalNumbers) {
        DoubleSliderControl floating(kSliderKey, "Amount", "", 0.0, 2.0);
        floating.setLocale(numbers.locale);
        Place(floating);
        SignalLog floatingLog(&floating);
        floating.SpinBox()->TextField()->setText(numbers.typed);
        // 1.5 in a range of 0 to 2 is position 1.5 / 2 * 1000 = 750, the same for "1.5" and "1,5",
        // so the text must be read in the box's own locale.
        EXPECT_EQ(floating.Slider()->value(), 750) << numbers.typed;
        EXPECT_TRUE(floatingLog.reports.isEmpty());
    }
    IntSliderControl integer(kSliderKey, "Grain", "", 10, 50);
    Place(integer);
    SignalLog integerLog(&integer);
    integer.SpinBox()->TextField()->setText(QStringLiteral("42"));
    EXPECT_EQ(integer.Slider()->value(), 42);
    integer.SpinBox()->TextField()->setText(QStringLiteral("x"));
    EXPECT_EQ(integer.Slider()->value(), 10) << "no number reads as 0, held to the range";
    EXPECT_TRUE(integerLog.reports.isEmpty());
}

TEST(IntNumberBox, AClearedFieldCommitsTheNumberZeroHeldToTheRangeOnFocusLoss) {
    IntSliderControl control(kSliderKey, "Grain", "", 10, 50);
    Place(control);
    control.SetValueWithKey(kSliderKey, 30);
    SignalLog log(&control);
    control.SpinBox()->TextField()->clear();
    // Clearing the text alone commits nothing; losing the focus does. The empty field counts as 0,
    // which the range 10 to 50 lifts to 10, and slider and box text must then both show that
    // number.
    FocusOut(control.SpinBox());
    EXPECT_EQ(SentValues(log), QVector<QVariant>{10});
    EXPECT_EQ(log.UndoSteps(), 1);
    EXPECT_TRUE(log.reports.back().undo);
    EXPECT_EQ(control.Slider()->value(), 10);
    EXPECT_EQ(control.SpinBox()->text(), QStringLiteral("10"));
}

TEST(NumberBoxKeys, ShiftUpStepsByTenAndTheReleaseClosesTheStep) {
    IntSliderControl control(kSliderKey, "Grain", "", 0, 100);
    Place(control);
    control.SetValueWithKey(kSliderKey, 95);
    SignalLog log(&control);
    // keyClick sends a press and a release: the press changes the number and the release closes
    // the undo step. 95 + 10 would be 105, so the value stops at the maximum of 100.
    QTest::keyClick(control.SpinBox(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(SentValues(log), QVector<QVariant>{100});
    EXPECT_EQ(log.UndoSteps(), 1);
    EXPECT_TRUE(log.reports.back().undo);

    DoubleSliderControl floating(kSliderKey, "Amount", "", 0.0, 50.0);
    Place(floating);
    floating.SetValueWithKey(kSliderKey, 20.0);
    SignalLog floatingLog(&floating);
    QTest::keyClick(floating.SpinBox(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SentValues(floatingLog), QVector<QVariant>{10.0});
    EXPECT_EQ(control.Slider()->value(), 100);
    // 20 - 10 = 10, which in a range of 0 to 50 is position 10 / 50 * 1000 = 200.
    EXPECT_EQ(floating.Slider()->value(), 200);
}

TEST(NumberBoxKeys, AHeldArrowSendsItsValuesAndOneUndoStepAtTheEnd) {
    IntSliderControl control(kSliderKey, "Grain", "", 0, 100);
    Place(control);
    control.SetValueWithKey(kSliderKey, 10);
    SignalLog log(&control);
    // A held key arrives as repeated press and release pairs.
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(control.SpinBox(), &first);
    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat. These releases must not close the
        // undo step, or the held key would leave several steps instead of one; only the final
        // release, without the mark, does so.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(control.SpinBox(), &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(control.SpinBox(), &press);
    }
    QKeyEvent last(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(control.SpinBox(), &last);
    QVector<QVariant> const values = SentValues(log);
    // Four presses arrive, so at least four values are expected; the exact number is left open,
    // and the last one sent must match what the box ends on.
    EXPECT_GE(values.size(), 4);
    EXPECT_EQ(values.front().toInt(), 11);
    EXPECT_EQ(values.back().toInt(), control.SpinBox()->value());
    EXPECT_EQ(log.UndoSteps(), 1);
    EXPECT_TRUE(log.reports.back().undo);
}

TEST(NumberBoxKeys, PageKeysStepTenWithoutShiftMultiplying) {
    // The wide range keeps the maximum from hiding too large a step: ten times the step would show
    // up as 200 instead of 110.
    IntSliderControl control(kSliderKey, "Grain", "", 0, 1000);
    Place(control);
    control.SetValueWithKey(kSliderKey, 100);
    SignalLog log(&control);
    QTest::keyClick(control.SpinBox(), Qt::Key_PageUp);
    EXPECT_EQ(SentValues(log), QVector<QVariant>{110});
    EXPECT_EQ(log.UndoSteps(), 1);
}

TEST(NumberBoxKeys, AMouseReleaseOnTheBoxClosesAStep) {
    IntSliderControl control(kSliderKey, "Grain", "", 0, 100);
    Place(control);
    SignalLog log(&control);
    // A release alone, with no press before it and no change of value, is enough to close a step.
    Release(control.SpinBox(), {2, 2});
    EXPECT_EQ(log.UndoSteps(), 1);
}

// Records the key presses that reach the slider control.
class KeyRecorder : public QObject {
public:
    QVector<QKeyCombination> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The key is read only after the event type has been checked, so the order of the two
        // conditions matters. Presses of the Control key itself are left out because QTest sends
        // one ahead of each shortcut, and it would otherwise appear in the recorded list.
        auto const* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress && key->key() != Qt::Key_Control) {
            keys.push_back(static_cast<QKeyEvent*>(event)->keyCombination());
        }
        // Returning false lets the event go on to the control, so recording does not change how it
        // is handled.
        return false;
    }
};

TEST(NumberBoxKeys, CommandZAndYGoToTheControlInsteadOfTheField) {
    IntSliderControl control(kSliderKey, "Grain", "", 0, 100);
    Place(control);
    KeyRecorder recorder;
    // A key press that the field does not accept travels up through its parents, so seeing it here
    // proves that the field and the number box both let it pass.
    control.installEventFilter(&recorder);
    IntLineEdit* const field = control.SpinBox()->TextField();
    // Typed, so that the field has an edit of its own to undo.
    field->selectAll();
    // Key clicks are needed rather than setText, which clears a line edit's undo history and would
    // leave nothing for the field's own undo to take back.
    QTest::keyClicks(field, QStringLiteral("34"));
    ASSERT_EQ(field->text(), QStringLiteral("34"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("34")) << "the field's own undo does not run";
    EXPECT_EQ(recorder.keys, (QVector<QKeyCombination>{Qt::ControlModifier | Qt::Key_Z,
                                                       Qt::ControlModifier | Qt::Key_Y}));
}

}  // namespace
