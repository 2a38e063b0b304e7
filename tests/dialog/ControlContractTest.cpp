// The contract every parameter control keeps with the filter dialog: its
// keys, what a dialog update and a user gesture report, and the wheel.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "ControlHarness.h"
#include "dialog/CheckboxControl.h"
#include "dialog/ColorControl.h"
#include "dialog/DoubleSliderControl.h"
#include "dialog/IntSliderControl.h"
#include "dialog/ListBoxControl.h"
#include "dialog/RandomSeedControl.h"
#include "framework/ParameterKey.h"

namespace {

using namespace dialog_test;

// Runs one set of parameterised tests over several kinds of parameter control, so that they keep
// the same promises to the dialog. A row of the Cases() table says how to make a control, what to
// send it, how to read what it shows and how to work it as a user would. The fixture puts the
// control into a shown parent, and the tests take the rest of the row from GetParam(). A SignalLog
// records what the control emits, so it has to exist before the step under test. The closing tests
// check the base classes without the table.
constexpr int kControlKey = "CFbr"_key;
constexpr int kForeignKey = "EXva"_key;

// Drags a slider control's handle along its groove from a quarter to three
// quarters of its width.
void DragSlider(ParameterControl* control) {
    // The cast is unchecked, so only rows whose control derives from SliderControl may use this
    // gesture.
    CustomSlider* const slider = static_cast<SliderControl*>(control)->Slider();
    int const y = slider->GrooveRect().center().y();
    int const w = slider->width();
    // Positions are pixels of the slider itself: at a width of 300 the handle is pressed at 75,
    // passes 100 and 200 and is let go at 225. The separate moves give a continuous control more
    // than one value to send.
    Press(slider, {w / 4, y});
    Move(slider, {w / 3, y});
    Move(slider, {2 * w / 3, y});
    Move(slider, {3 * w / 4, y});
    Release(slider, {3 * w / 4, y});
}

// Matches the exact text among the menu's own actions, without looking into submenus; null when
// there is no match.
QAction* MenuEntry(ColorControl* control, QString const& text) {
    for (QAction* action : control->Menu()->actions()) {
        if (action->text() == text) return action;
    }
    return nullptr;
}

struct ControlCase {
    char const* name;
    // A factory instead of a widget: a QWidget needs a running QApplication, which the table does
    // not, and each test gets a fresh control.
    std::function<ParameterControl*()> make;
    QVariant dialogValue;
    // What the control shows, in the parameter's type.
    std::function<QVariant(ParameterControl*)> shown;
    // Separate from dialogValue because the types can differ: the seed control is sent the number
    // 77 and shows the text "77".
    QVariant shownAfterUpdate;
    std::function<void(ParameterControl*)> gesture;
    QMetaType::Type sentType;
    // A dialog update that changes what the control shows is reported back.
    bool echoes;
    // A gesture sends more than one value.
    bool continuous;
};

// GoogleTest finds this by argument lookup and prints the row's name in failure messages;
// otherwise it would dump the struct's raw bytes.
void PrintTo(ControlCase const& c, std::ostream* out) {
    *out << c.name;
}

std::vector<ControlCase> const& Cases() {
    static std::vector<ControlCase> const cases = {
        {"IntSlider", [] { return new IntSliderControl(kControlKey, "Grain", "tip", -100, 100); },
         QVariant(40),
         [](ParameterControl* c) {
             return QVariant(static_cast<IntSliderControl*>(c)->SpinBox()->value());
         },
         QVariant(40), DragSlider, QMetaType::Int, false, true},
        {"DoubleSlider",
         [] { return new DoubleSliderControl(kControlKey, "Blur", "tip", 0.5, 1.5); },
         QVariant(1.25),
         [](ParameterControl* c) {
             // The update test compares this without a tolerance, which suits 1.25 because it is
             // exact in binary.
             return QVariant(static_cast<DoubleSliderControl*>(c)->SpinBox()->value());
         },
         QVariant(1.25), DragSlider, QMetaType::Double, false, true},
        {"Checkbox", [] { return new CheckboxControl(kControlKey, "Halation", "tip"); },
         QVariant(true),
         [](ParameterControl* c) {
             return QVariant(static_cast<CheckboxControl*>(c)->CheckBox()->isChecked());
         },
         QVariant(true),
         [](ParameterControl* c) {
             QCheckBox* const box = static_cast<CheckboxControl*>(c)->CheckBox();
             // Near the left edge, where a left-to-right style draws the indicator; press and
             // release must both hit the box to toggle it.
             QPoint const indicator(6, box->height() / 2);
             Press(box, indicator);
             Release(box, indicator);
         },
         QMetaType::Bool, true, false},
        {"ListBox",
         [] {
             auto* control = new ListBoxControl(kControlKey, "Film", "tip");
             // The values differ from the positions on purpose: 20 sits at index 1, so a control
             // that mixed up value and index would fail.
             control->AddPair(10, "Ten");
             control->AddPair(20, "Twenty");
             control->AddPair(30, "Thirty");
             return control;
         },
         QVariant(20),
         [](ParameterControl* c) {
             return static_cast<ListBoxControl*>(c)->ComboBox()->currentData();
         },
         QVariant(20),
         [](ParameterControl* c) {
             // Needs an entry below the current one, since Down on the last entry changes nothing
             // and so sends nothing.
             QTest::keyClick(static_cast<ListBoxControl*>(c)->ComboBox(), Qt::Key_Down);
         },
         QMetaType::Int, false, false},
        {"RandomSeed", [] { return new RandomSeedControl(kControlKey); }, QVariant(77),
         [](ParameterControl* c) {
             return QVariant(static_cast<RandomSeedControl*>(c)->SeedField()->text());
         },
         QVariant(QStringLiteral("77")),
         [](ParameterControl* c) { static_cast<RandomSeedControl*>(c)->Button()->click(); },
         QMetaType::Int, false, false},
        {"Color", [] { return new ColorControl(kControlKey, "Tint", "tip", true); },
         QVariant(QStringLiteral("RGB: 10 20 30 ")),
         [](ParameterControl* c) {
             // The text is compared whole, so the blank at the end of "RGB: 10 20 30 " counts.
             return QVariant(
                 static_cast<ColorControl*>(c)->GetSelectedColor().GetComponentsAsText());
         },
         QVariant(QStringLiteral("RGB: 10 20 30 ")),
         [](ParameterControl* c) {
             auto* const control = static_cast<ColorControl*>(c);
             MenuEntry(control, QStringLiteral("Black"))->trigger();
         },
         QMetaType::QString, false, false},
    };
    return cases;
}

class ControlContract : public testing::TestWithParam<ControlCase> {
protected:
    void SetUp() override {
        control = GetParam().make();
        parent.resize(500, 60);
        // Set before the parent is shown, so that the control becomes visible with it; the fixed
        // geometry gives the mouse gestures a real width to work in.
        control->setParent(&parent);
        control->setGeometry(0, 0, 500, 60);
        parent.show();
        // A fatal failure here skips the test body, but TearDown() still runs and frees the
        // control.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    // The control leaves its parent's child list as it is destroyed, so the parent does not delete
    // it a second time.
    void TearDown() override { delete control; }

    QWidget parent;
    ParameterControl* control = nullptr;
};

TEST_P(ControlContract, EditsItsOneKey) {
    EXPECT_EQ(control->GetKeys(), QVector<int>{kControlKey});
}

TEST_P(ControlContract, IgnoresAForeignKey) {
    SignalLog log(control);
    QVariant const before = GetParam().shown(control);
    // The value is one the control would accept, which leaves the key as the only reason to refuse
    // it.
    control->SetValueWithKey(kForeignKey, GetParam().dialogValue);
    EXPECT_EQ(GetParam().shown(control), before);
    EXPECT_TRUE(log.reports.isEmpty());
}

TEST_P(ControlContract, ShowsADialogUpdateWithoutAnUndoStep) {
    SignalLog log(control);
    // Through the slot, as the dialog's signal reaches it.
    QMetaObject::invokeMethod(control, "SetValueWithKey", Q_ARG(int, kControlKey),
                              Q_ARG(QVariant, GetParam().dialogValue));
    // The slot has already run: the control lives in this thread, so invokeMethod() calls it
    // directly instead of queueing it.
    EXPECT_EQ(GetParam().shown(control), GetParam().shownAfterUpdate);
    EXPECT_EQ(log.UndoSteps(), 0);
    if (GetParam().echoes) {
        // Holds only if a new control shows something other than dialogValue; the fatal form
        // protects the index below.
        ASSERT_EQ(log.Values().size(), 1);
        EXPECT_EQ(log.Values()[0].key, kControlKey);
        EXPECT_EQ(log.Values()[0].value, GetParam().dialogValue);
        log.Clear();
        control->SetValueWithKey(kControlKey, GetParam().dialogValue);
        EXPECT_TRUE(log.reports.isEmpty()) << "an update that changes nothing is not echoed";
    } else {
        EXPECT_TRUE(log.reports.isEmpty());
    }
}

TEST_P(ControlContract, AUserGestureSendsItsValuesThenOneUndoStep) {
    SignalLog log(control);
    GetParam().gesture(control);
    // Fatal, because back() on an empty list is undefined; the check on values below is there for
    // the same reason.
    ASSERT_FALSE(log.reports.isEmpty());
    EXPECT_EQ(log.UndoSteps(), 1);
    EXPECT_TRUE(log.reports.back().undo) << "the undo step closes the gesture";
    QVector<Report> const values = log.Values();
    ASSERT_FALSE(values.isEmpty());
    if (GetParam().continuous) {
        EXPECT_GT(values.size(), 1);
    }
    for (Report const& r : values) {
        EXPECT_EQ(r.key, kControlKey);
        // Compares the type stored in the variant, so an int sent where a double is due fails even
        // though it converts.
        EXPECT_EQ(r.value.typeId(), GetParam().sentType);
    }
    // What the control shows is what it sent last.
    QVariant shown = GetParam().shown(control);
    QVariant last = values.back().value;
    if (GetParam().sentType == QMetaType::Double) {
        // Allows for a shown value rounded to hundredths: 0.833 sent and 0.83 shown differ by
        // 0.003 and pass.
        EXPECT_NEAR(shown.toDouble(), last.toDouble(), 0.005);
    } else {
        // Compared as text because the two types may differ, as with the seed field's string and
        // the int it sends.
        EXPECT_EQ(shown.toString(), last.toString());
    }
}

TEST_P(ControlContract, TheWheelChangesNothingAndIsLeftToTheParent) {
    // Done before the log exists, so that the echo of a control that reports updates is not
    // counted against the wheel.
    control->SetValueWithKey(kControlKey, GetParam().dialogValue);
    SignalLog log(control);
    QVariant const before = GetParam().shown(control);
    // The search is recursive and also finds inner widgets, such as the line edit inside a spin
    // box, which could take the wheel on their own.
    QList<QWidget*> widgets = control->findChildren<QWidget*>();
    widgets.push_back(control);
    for (QWidget* widget : widgets) {
        EXPECT_FALSE(Wheel(widget)) << widget->metaObject()->className();
        EXPECT_EQ(GetParam().shown(control), before) << widget->metaObject()->className();
    }
    EXPECT_TRUE(log.reports.isEmpty());
}

// The row's name becomes the end of the test name, as in
// EveryControl/ControlContract.EditsItsOneKey/IntSlider, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryControl, ControlContract, testing::ValuesIn(Cases()),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(ParameterControlBase, TwoControlsOfOneKeyBothShowItsValue) {
    IntSliderControl first(kControlKey, "A", "", 0, 100);
    IntSliderControl second(kControlKey, "B", "", 0, 100);
    for (IntSliderControl* c : {&first, &second}) c->SetValueWithKey(kControlKey, 42);
    EXPECT_EQ(first.SpinBox()->value(), 42);
    EXPECT_EQ(second.SpinBox()->value(), 42);
}

// methodOffset() skips inherited methods, and moc numbers a class's signals before its slots. A
// second signal declared in ParameterControl would therefore take the place at offset + 1 and push
// SetValueWithKey() back.
TEST(ParameterControlBase, SignalAndSlotComeFirstInTheMetaObject) {
    QMetaObject const& meta = ParameterControl::staticMetaObject;
    int const offset = meta.methodOffset();
    EXPECT_EQ(meta.method(offset).methodSignature(), "ValueChanged(int,QVariant)");
    EXPECT_EQ(meta.method(offset).methodType(), QMetaMethod::Signal);
    EXPECT_EQ(meta.method(offset + 1).methodSignature(), "SetValueWithKey(int,QVariant)");
    EXPECT_EQ(meta.method(offset + 1).methodType(), QMetaMethod::Slot);
}

// The least that makes the abstract base concrete. Without a Q_OBJECT of its own it uses the
// base's qt_metacast(), which is what the next test examines.
class PreviewItemControl : public InPreviewParameterControl {
public:
    QVector<int> GetKeys() const override { return {kControlKey}; }
    void SetValueWithKey(int, QVariant) override {}
    QRectF boundingRect() const override { return {0, 0, 10, 10}; }
    void paint(QPainter*, QStyleOptionGraphicsItem const*, QWidget*) override {}
};

TEST(ParameterControlBase, AnInPreviewControlCastsToItsGraphicsItem) {
    PreviewItemControl control;
    QObject* const object = &control;
    EXPECT_EQ(object->qt_metacast("InPreviewParameterControl"),
              static_cast<InPreviewParameterControl*>(&control));
    // With several bases the graphics item part can lie at another address than the QObject part,
    // so the cast by name must adjust the pointer just as static_cast does.
    EXPECT_EQ(object->qt_metacast("QGraphicsItem"), static_cast<QGraphicsItem*>(&control));
    EXPECT_EQ(object->qt_metacast("ParameterControl"), static_cast<ParameterControl*>(&control));
    EXPECT_EQ(qobject_cast<ParameterControl*>(object), &control);
}

}  // namespace
