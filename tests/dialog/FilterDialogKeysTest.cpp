// The keys the dialog handles for the whole application.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "DialogTestKit.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "settings/SettingsTreeWidget.h"

namespace dialog_test {
namespace {

// Hands key events straight to the dialog's event filter and checks two things: whether the filter
// took the key, and what changed in the dialog. A true result means the receiver would not see the
// key, a false one that it would. The three child widgets stand for the kinds of receiver that the
// filter tells apart: a text field, a spin box and a widget with no use for keys. Some tests also
// deliver keys through Qt, to show that a key let through does its usual work.
class KeyFilter : public DialogTest {
protected:
    void SetUp() override {
        dialog = MakeDialog();
        edit = new QLineEdit(dialog.get());
        spin = new QSpinBox(dialog.get());
        plain = new QWidget(dialog.get());
        ASSERT_TRUE(SelectionsMade(*dialog));  // Neutral is selected in the factory tree
    }

    // Whether the dialog's filter took the key on its way to the receiver.
    bool Taken(QObject* receiver, QEvent::Type type, int key,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
        // The event goes to the filter alone and is not delivered to the receiver, so the return
        // value is purely the filter's verdict. Its text is empty, which would type nothing into a
        // field.
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        return dialog->eventFilter(receiver, &event);
    }
    // The flag is a property of the application object, shared by everything in the process. While
    // it has not been set it reads as an invalid variant, which converts to false.
    bool SpaceHeld() { return qApp->property("spaceHeld").toBool(); }

    std::unique_ptr<FilterDialog> dialog;
    QLineEdit* edit = nullptr;
    QSpinBox* spin = nullptr;
    QWidget* plain = nullptr;
};

TEST_F(KeyFilter, SpaceHeldShowsTheOriginalUntilReleased) {
    EXPECT_TRUE(Taken(plain, QEvent::KeyPress, Qt::Key_Space));
    EXPECT_TRUE(dialog->PreviewScene()->ShowsOriginal());
    EXPECT_TRUE(SpaceHeld());
    // A held key can arrive as a run of repeated releases and presses. If a repeated release
    // counted, the original would flicker away while the key is still down; the release without
    // the repeat flag is the one that ends it.
    EXPECT_TRUE(Taken(plain, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true));
    EXPECT_TRUE(Taken(plain, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true));
    EXPECT_TRUE(dialog->PreviewScene()->ShowsOriginal()) << "auto-repeat is swallowed";
    EXPECT_TRUE(Taken(plain, QEvent::KeyRelease, Qt::Key_Space));
    EXPECT_FALSE(dialog->PreviewScene()->ShowsOriginal());
    EXPECT_FALSE(SpaceHeld());
}

TEST_F(KeyFilter, TextFieldsKeepTheirKeys) {
    for (int key : {Qt::Key_Space, Qt::Key_H, Qt::Key_Period, Qt::Key_Comma}) {
        EXPECT_FALSE(Taken(edit, QEvent::KeyPress, key)) << key;
    }
    auto* const combo = new QComboBox(dialog.get());
    // A combo box has its own use for these keys: Space opens its list and letters search it.
    EXPECT_FALSE(Taken(combo, QEvent::KeyPress, Qt::Key_Space));
    EXPECT_FALSE(Taken(combo, QEvent::KeyPress, Qt::Key_H));
    EXPECT_TRUE(Taken(combo, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true))
        << "only text fields keep an auto-repeated space";
    EXPECT_FALSE(Taken(edit, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true));
    EXPECT_FALSE(Taken(edit, QEvent::KeyRelease, Qt::Key_Space));
    EXPECT_FALSE(dialog->PreviewScene()->ShowsOriginal());
    // Delivered for real, the space lands in the field.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sending runs the installed event filters before the field gets the key, so the typed space
    // proves that none of them took it.
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(edit->text(), " ");
}

TEST_F(KeyFilter, ToolKeysWorkInSpinBoxesButSettingKeysDoNot) {
    EXPECT_TRUE(Taken(spin, QEvent::KeyPress, Qt::Key_Z));
    EXPECT_EQ(dialog->CurrentTool(), 2);
    EXPECT_EQ(dialog->View()->SelectedTool(), PreviewView::kZoomIn);
    EXPECT_TRUE(Taken(spin, QEvent::KeyPress, Qt::Key_A));
    EXPECT_EQ(dialog->CurrentTool(), 1);
    EXPECT_TRUE(Taken(spin, QEvent::KeyPress, Qt::Key_H));
    EXPECT_EQ(dialog->CurrentTool(), 0);
    EXPECT_EQ(dialog->View()->SelectedTool(), PreviewView::kHand);
    // With Shift held, H is no longer a tool key and goes on to the spin box.
    EXPECT_FALSE(Taken(spin, QEvent::KeyPress, Qt::Key_H, Qt::ShiftModifier));

    SettingsTreeWidget* const factory = SettingsTreeWidget::theFactoryTree;
    QTreeWidgetItem* const before = factory->currentItem();
    // Period and comma can be part of a number, so a spin box keeps them and the selected factory
    // setting stays put. The same period sent to the plain widget moves the selection on.
    EXPECT_FALSE(Taken(spin, QEvent::KeyPress, Qt::Key_Period));
    EXPECT_FALSE(Taken(spin, QEvent::KeyPress, Qt::Key_Comma));
    EXPECT_EQ(factory->currentItem(), before);
    EXPECT_TRUE(Taken(plain, QEvent::KeyPress, Qt::Key_Period));
    EXPECT_NE(factory->currentItem(), before) << "the next factory setting";
}

// Keys typed while the preview has the focus are the dialog's: the preview
// and the surface it draws on belong to the dialog's window.
TEST_F(KeyFilter, ThePreviewsKeysSteerTheDialog) {
    PreviewView* const view = dialog->View();
    ASSERT_NE(view, nullptr);
    // The viewport is a widget of its own inside the view, so both are tried as receivers. Each
    // round ends with the hand tool chosen and the original hidden, which gives the second
    // receiver the same start.
    for (QWidget* const receiver : std::initializer_list<QWidget*>{view, view->viewport()}) {
        EXPECT_TRUE(Taken(receiver, QEvent::KeyPress, Qt::Key_Z));
        EXPECT_EQ(view->SelectedTool(), PreviewView::kZoomIn);
        EXPECT_TRUE(Taken(receiver, QEvent::KeyPress, Qt::Key_H));
        EXPECT_EQ(view->SelectedTool(), PreviewView::kHand);
        EXPECT_TRUE(Taken(receiver, QEvent::KeyPress, Qt::Key_Space));
        EXPECT_TRUE(dialog->PreviewScene()->ShowsOriginal());
        EXPECT_TRUE(Taken(receiver, QEvent::KeyRelease, Qt::Key_Space));
        EXPECT_FALSE(dialog->PreviewScene()->ShowsOriginal());
        for (int const key : {Qt::Key_A, Qt::Key_Comma, Qt::Key_Period}) {
            EXPECT_TRUE(Taken(receiver, QEvent::KeyPress, key)) << key;
        }
    }
}

// Only keys that reach the dialog's own window are the dialog's: another
// window, a dialog opened over it and a pop-up keep every key.
TEST_F(KeyFilter, KeysOfOtherWindowsPassUntouched) {
    // This window has no parent, while the dialog and the menu below are children of the dialog
    // under test. Those two are windows in their own right, so being a descendant must not be
    // enough for the filter to take a key.
    QWidget other;
    auto* const box = new QCheckBox(QStringLiteral("Ask"), &other);
    QDialog over(dialog.get());
    auto* const button = new QPushButton(QStringLiteral("OK"), &over);
    QMenu popup(dialog.get());
    // Five receivers, six keys and three kinds of event make 90 checks, followed by Ctrl+A once
    // for each receiver.
    for (QWidget* const receiver :
         std::initializer_list<QWidget*>{box, &other, button, &over, &popup}) {
        for (int key :
             {Qt::Key_Space, Qt::Key_H, Qt::Key_Z, Qt::Key_A, Qt::Key_Period, Qt::Key_Comma}) {
            EXPECT_FALSE(Taken(receiver, QEvent::KeyPress, key)) << key;
            EXPECT_FALSE(Taken(receiver, QEvent::KeyPress, key, Qt::NoModifier, true)) << key;
            EXPECT_FALSE(Taken(receiver, QEvent::KeyRelease, key)) << key;
        }
        EXPECT_FALSE(Taken(receiver, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    }
    // A filter could return false and still have acted on the key, so the state is checked as
    // well: original hidden, Space not held, hand tool still chosen.
    EXPECT_FALSE(dialog->PreviewScene()->ShowsOriginal());
    EXPECT_FALSE(SpaceHeld());
    EXPECT_EQ(dialog->CurrentTool(), 0);

    // Delivered for real, Space ticks the box and presses the button.
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The click is a press and a release, and a check box toggles on the release, so both have to
    // get through.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    QSignalSpy pressed(button, &QPushButton::clicked);
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over));
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_FALSE(dialog->PreviewScene()->ShowsOriginal());
}

TEST_F(KeyFilter, SelectAllReachesTheBatchStripAndOtherKeysPassOn) {
    // Together with Control, A is a different command from the plain A that picks tool 1. It is
    // taken here but passed on for receivers in other windows.
    EXPECT_TRUE(Taken(plain, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(Taken(plain, QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier));
    EXPECT_FALSE(Taken(plain, QEvent::KeyPress, Qt::Key_Q));
    EXPECT_FALSE(Taken(plain, QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, true));
    EXPECT_FALSE(Taken(plain, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
    // A bare QEvent, not a key event: the filter has to look at the type before it treats an event
    // as a key.
    QEvent other(QEvent::FocusIn);
    EXPECT_FALSE(dialog->eventFilter(plain, &other));
}

}  // namespace
}  // namespace dialog_test
