// The road between the controls, the live parameter set and the preview;
// the redraw steps, undo and redo, "Neutral" and the dialog's own mends.
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <new>

#include "DialogTestKit.h"
#include "dialog/CheckboxControl.h"
#include "dialog/IntSliderControl.h"
#include "settings/SettingsTreeWidget.h"

namespace dialog_test {
namespace {

// A dialog whose look has a density slider, a second control on the same
// key and a check box, with Neutral loaded and the redraw clock in the
// test's hand.
class ParameterRoad : public DialogTest {
protected:
    // The controls are registered before the tree's selection is waited for, so the load of
    // Neutral reaches them as well. The two assertions then pin the start of each test: density 5,
    // with the selections already processed.
    void SetUp() override {
        host.current = 1;
        dialog = MakeDialog();
        density = new IntSliderControl(kDensity, "Density", "", 0, 100);
        secondDensity = new IntSliderControl(kDensity, "Density again", "", 0, 100);
        preserve = new CheckboxControl(kPreserve, "Preserve", "");
        // The casts give the braced list one element type; with mixed pointer types the loop would
        // not compile.
        for (ParameterControl* control : {static_cast<ParameterControl*>(density),
                                          static_cast<ParameterControl*>(secondDensity),
                                          static_cast<ParameterControl*>(preserve)}) {
            // The dialog becomes the controls' parent and deletes them, so the raw pointers below
            // are valid only as long as the dialog lives.
            control->setParent(dialog.get());
            dialog->RegisterParameterControl(control);
        }
        ASSERT_TRUE(SelectionsMade(*dialog));
        ASSERT_EQ(Live().GetParameter<int>(kDensity), 5) << "Neutral is loaded";
        // The function reads the field anew on each call, so a test moves time simply by adding to
        // it.
        dialog->SetRedrawClock([this] { return now; });
    }

    // The user sets the density and finishes the edit.
    void Edit(int value) {
        // Going through the spin box sends the value along the control's own signals, which a
        // direct write to the live set would skip.
        density->SpinBox()->setValue(value);
        dialog->AddStepToUndoStack();
    }
    int Density() { return Live().GetParameter<int>(kDensity); }
    // The mark is kept in the parameter set itself, under its own key, and goes together with
    // "(modified)" in the window title.
    bool Modified() { return Live().GetParameter<bool>("SEmo"_key); }

    // Milliseconds for the redraw clock. The field stands before the dialog, so it is destroyed
    // after the dialog whose clock reads it.
    qint64 now = 1000;
    std::unique_ptr<FilterDialog> dialog;
    IntSliderControl* density = nullptr;
    IntSliderControl* secondDensity = nullptr;
    CheckboxControl* preserve = nullptr;
};

TEST_F(ParameterRoad, ControlChangeReachesTheLiveSetTheTitleAndThePreview) {
    QSignalSpy step1(dialog.get(), &FilterDialog::FilterStep1);
    QSignalSpy step2(dialog.get(), &FilterDialog::FilterStep2);
    // An item has to be current first, or the check for a null current item after the edit would
    // prove nothing.
    SettingsTreeWidget::theFactoryTree->setCurrentItem(
        SettingsTreeWidget::FindSettingItem(SettingsTreeWidget::theFactoryTree, "Neutral", ""));

    density->SpinBox()->setValue(42);
    EXPECT_EQ(Density(), 42);
    EXPECT_TRUE(Modified());
    EXPECT_EQ(SettingsTreeWidget::theFactoryTree->currentItem(), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral (modified)");
    EXPECT_EQ(secondDensity->SpinBox()->value(), 5) << "no copy back on an edit";
    EXPECT_NE(FilterParameters(host.entries[1].parameters).GetParameter<int>(kDensity), 42)
        << "without a batch strip no photo is selected";

    // The change was made at 1000. At 1009 only 9 ms have passed and nothing is emitted; at 1010
    // the first step comes, and at 1500, after 500 ms, the second.
    now += 9;
    dialog->TriggerRedraw(kRedrawTick);
    EXPECT_EQ(step1.count(), 0);
    now += 1;
    dialog->TriggerRedraw(kRedrawTick);
    EXPECT_EQ(step1.count(), 1);
    now += 490;
    dialog->TriggerRedraw(kRedrawTick);
    EXPECT_EQ(step2.count(), 1);
    // One more tick at the same time: each step is emitted once for a change, not again on later
    // ticks.
    dialog->TriggerRedraw(kRedrawTick);
    EXPECT_EQ(step1.count(), 1);
    EXPECT_EQ(step2.count(), 1);
}

TEST_F(ParameterRoad, LoadedSettingReachesEveryControlWithoutMarkingTheSet) {
    SettingsTreeWidget::theFactoryTree->SelectSetting("Portraits", "Soft", true, false);
    // The selection is only complete after this wait, so the values must not be read before it.
    ASSERT_TRUE(SelectionsMade(*dialog));
    EXPECT_EQ(Density(), 30);
    EXPECT_EQ(density->SpinBox()->value(), 30);
    EXPECT_EQ(secondDensity->SpinBox()->value(), 30);
    EXPECT_TRUE(preserve->CheckBox()->isChecked()) << "the box echoed its new value";
    EXPECT_FALSE(Modified()) << "echoes while loading never mark the set";
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Portraits | Soft");
    // Two sliders share this key. The lookup gives the second one, yet the first took the value 30
    // above too, so loading must serve both.
    EXPECT_EQ(dialog->ControlsByKey().value(kDensity), secondDensity)
        << "the control registered last for a key";
}

TEST_F(ParameterRoad, UndoAndRedoWalkEditsAndLoads) {
    Edit(10);
    Edit(20);
    SettingsTreeWidget::theFactoryTree->SelectSetting("Portraits", "Soft", true, false);
    ASSERT_TRUE(SelectionsMade(*dialog));
    // The four steps are the opening Neutral with 5, the edits 10 and 20, and the loaded Soft with
    // 30.
    ASSERT_EQ(dialog->Undos().Size(), 4);

    dialog->Undo();
    EXPECT_EQ(Density(), 20);
    EXPECT_EQ(density->SpinBox()->value(), 20);
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral (modified)");
    dialog->Undo();
    EXPECT_EQ(Density(), 10);
    dialog->Undo();
    EXPECT_EQ(Density(), 5);
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Neutral");
    ASSERT_TRUE(SelectionsMade(*dialog));  // the tree reloads Neutral; the equal step adds nothing
    EXPECT_EQ(dialog->Undos().Size(), 4);
    // The stack already stands at its first step, so this undo only beeps.
    dialog->Undo();
    EXPECT_EQ(prompts.beeps, 1);

    // The three redos retrace the steps 10, 20 and 30; the reload of Neutral in between must not
    // have cut them off.
    for (int expected : {10, 20, 30}) {
        dialog->Redo();
        EXPECT_EQ(Density(), expected);
    }
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film | Portraits | Soft");
    dialog->Redo();
    EXPECT_EQ(prompts.beeps, 2);

    // Back at 20, the new edit takes the place of Soft, which leaves 5, 10, 20 and 25. Nothing
    // lies beyond 25, so the redo below beeps.
    dialog->Undo();
    Edit(25);
    EXPECT_EQ(dialog->Undos().Size(), 4) << "the undone load is dropped";
    dialog->Redo();
    EXPECT_EQ(prompts.beeps, 3);
}

TEST_F(ParameterRoad, NeutralLoadsTheFactoryDefault) {
    Edit(50);
    // The slot is found by its name at run time. Renaming it still compiles, and only the checks
    // below would notice.
    QMetaObject::invokeMethod(dialog.get(), "LoadNeutralSettings");
    ASSERT_TRUE(SelectionsMade(*dialog));
    EXPECT_EQ(Density(), 5);
    EXPECT_FALSE(Modified());
}

TEST_F(DialogTest, WithoutNeutralTheKeyOnlyCopiesTheSetToTheControls) {
    // The file must be gone before the dialog is made, so that its factory tree finds no Neutral
    // to select.
    ASSERT_TRUE(QDir(FactoryFolder()).remove("Neutral.f1s"));
    auto dialog = MakeDialog();
    auto* const density = new IntSliderControl(kDensity, "Density", "", 0, 100);
    density->setParent(dialog.get());
    dialog->RegisterParameterControl(density);
    ASSERT_TRUE(SelectionsMade(*dialog));
    EXPECT_EQ(dialog->windowTitle(), "Tarnwick Velmo | Color Film");
    // This write passes the slider by. The 50 it shows afterwards was copied from the set, and the
    // set's own unchanged 50 shows that nothing was loaded.
    Live().SetParameter(kDensity, 50);
    QMetaObject::invokeMethod(dialog.get(), "LoadNeutralSettings");
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 50);
    EXPECT_EQ(density->SpinBox()->value(), 50);
}

TEST_F(DialogTest, EachDialogLoadsTheCurrentPhotoOnItsFirstTick) {
    host.current = 1;
    for (int run = 1; run <= 2; ++run) {
        auto dialog = MakeDialog();
        // The host's list is not cleared between the passes, so it holds one entry after the first
        // dialog and two after the second.
        EXPECT_TRUE(WaitUntil([&] { return host.madeCurrent.size() == run; })) << "dialog " << run;
    }
    EXPECT_EQ(host.madeCurrent, (QList<int>{1, 1}));
}

TEST_F(DialogTest, PhotoThatCannotBeLoadedLeavesThePreviousOneCurrent) {
    host.Queue({2});
    host.unreadable = {2};
    host.current = 1;
    auto dialog = MakeDialog();
    dialog->UpdateForNewImage(1, 2);
    EXPECT_EQ(host.current, 1);
    // Only the last two entries count: the failed try with photo 2, then the return to photo 1.
    EXPECT_EQ(host.madeCurrent.mid(host.madeCurrent.size() - 2), (QList<int>{2, 1}));
}

// A look whose dependent controls fail.
class FailingDialog : public FilterDialog {
public:
    FailingDialog(bool outOfMemory) : FilterDialog(nullptr), outOfMemory(outOfMemory) {}
    // Throws for one key only, so updates for other keys during Init() pass quietly.
    void UpdateUIState(int key, QVariant) override {
        if (key != "CFwa"_key) return;
        if (outOfMemory) throw std::bad_alloc();
        throw std::runtime_error("dependent control missing");
    }
    bool outOfMemory;
};

TEST_F(DialogTest, FailureInASlotEndsTheRunInsteadOfReachingQt) {
    for (bool const outOfMemory : {false, true}) {
        FailingDialog dialog(outOfMemory);
        dialog.Init();
        // The timer fires inside exec(), so the exception starts in a slot called by the event
        // loop. With the dialog as context, the call is dropped if the dialog is gone.
        QTimer::singleShot(50, &dialog, [&dialog] { dialog.OnUIParameterChanged("CFwa"_key, 3); });
        // The run's result tells the failures apart: std::bad_alloc ends it with -108, the
        // std::runtime_error with -1.
        EXPECT_EQ(dialog.exec(), outOfMemory ? -108 : -1);
    }
}

}  // namespace
}  // namespace dialog_test
