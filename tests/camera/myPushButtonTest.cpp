/*
 * Drives single skinned buttons, without the camera window, through placement, state and the
 * introductory flash, and reads the result back from geometry, ShownLook, FlashCount and grabbed
 * pictures. While the flash still has steps left it hides the checked, hovered and pressed state,
 * so the tests about looks place the button first, then run the flash out, and only then set a
 * state. Flash steps are called directly except in one test, which lets the button's own timers
 * run against a clock. Another test paints the looks side by side into one image file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPainter>
#include <QWidget>

#include "camera/myPushButton.h"
#include "support/LoopbackResponder.h"
#include "support/OutputPath.h"

namespace {

using Look = myPushButton::Look;

// Sends the enter or leave event straight to the button, so the real pointer's position plays no
// part and the new state holds as soon as the call returns.
void Hover(myPushButton& button, bool on) {
    if (on) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

// Runs the flash to its end without waiting for its timers.
void EndFlash(myPushButton& button) {
    while (button.FlashCount() > 0) button.flash();
}

TEST(myPushButton, RepositionScalesThePicturesAndAddsTheScaledOffset) {
    QWidget parent;
    myPushButton button(&parent, "todisk", "Save photos to disk", {1310, 1210}, false);
    EXPECT_EQ(button.toolTip(), "Save photos to disk");
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    // The offset is in unscaled pixels and shows up in the geometry at the next Reposition,
    // multiplied by that call's scale.
    button.SetOffset({0, -280});
    button.Reposition({655, 605}, 0.5);
    // The picture is 170 x 120; the offset moves it 140 pixels up.
    EXPECT_EQ(button.geometry(), QRect(655, 465, 85, 60));
    button.Reposition({100, 100}, 0.333);
    // Fractions are cut off, not rounded: 170 * 0.333 = 56.61 gives 56, 120 * 0.333 = 39.96 gives
    // 39, and the offset of -93.24 becomes -93, so the top lands at 7.
    EXPECT_EQ(button.geometry(), QRect(100, 100 + static_cast<int>(-280 * 0.333), 56, 39));
}

// The first four fields are the state put on the button, the last is the look expected from it.
struct LookCase {
    bool checkable;
    bool checked;
    bool hovered;
    bool down;
    Look shown;
};

class ButtonLooks : public testing::TestWithParam<LookCase> {};

TEST_P(ButtonLooks, ShowThePictureOfTheState) {
    LookCase const& c = GetParam();
    QWidget parent;
    myPushButton button(&parent, c.checkable ? "double-exposure" : "random", "", {0, 0},
                        c.checkable);
    // Has to come before EndFlash: on an unplaced button flash() leaves the count at 4, and the
    // loop there would never end.
    button.Reposition({0, 0}, 1.0);
    EndFlash(button);
    button.setChecked(c.checked);
    Hover(button, c.hovered);
    button.setDown(c.down);
    EXPECT_EQ(button.ShownLook(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(States, ButtonLooks,
                         testing::Values(LookCase{false, false, false, false, Look::Normal},
                                         LookCase{false, false, true, false, Look::Hover},
                                         LookCase{false, false, true, true, Look::Pressed},
                                         LookCase{true, false, false, false, Look::Normal},
                                         LookCase{true, true, false, false, Look::Active},
                                         LookCase{true, true, true, false, Look::ActiveHover},
                                         LookCase{true, false, true, false, Look::Hover},
                                         // Pressed wins whatever the checked state.
                                         LookCase{true, true, true, true, Look::Pressed},
                                         LookCase{true, true, false, true, Look::Pressed}),
                         [](testing::TestParamInfo<LookCase> const& info) {
                             // The name is built from the four inputs alone, for example
                             // "CheckableCheckedHovered". Googletest wants unique names, so two
                             // rows may not share the same inputs.
                             LookCase const& c = info.param;
                             return std::string(c.checkable ? "Checkable" : "Plain") +
                                    (c.checked ? "Checked" : "") + (c.hovered ? "Hovered" : "") +
                                    (c.down ? "Down" : "");
                         });

TEST(myPushButton, CheckablePicturesExistForEveryLook) {
    QWidget parent;
    for (char const* name : {"double-exposure", "rss", "size_toggle", "setting_switch"}) {
        myPushButton button(&parent, name, "", {0, 0}, true);
        button.Reposition({0, 0}, 1.0);
        EXPECT_FALSE(button.size().isEmpty()) << name;
        EndFlash(button);
        button.setChecked(true);
        // Kept as the reference for the checked state; the same button, unchecked, must then draw
        // something different.
        QImage const active = button.grab().toImage();
        button.setChecked(false);
        EXPECT_NE(button.grab().toImage(), active) << name;
    }
}

TEST(myPushButton, FlashShowsOnlyHoverAndNormalWhateverTheState) {
    QWidget parent;
    myPushButton button(&parent, "size_toggle", "", {0, 0}, true);
    button.setChecked(true);
    button.setDown(true);
    // Not yet placed: the flash waits with its count.
    button.flash();
    EXPECT_EQ(button.FlashCount(), 4);
    button.Reposition({0, 0}, 1.0);
    // The button is checked and down, yet the waiting flash still shows the normal look.
    EXPECT_EQ(button.ShownLook(), Look::Normal);
    for (Look const expected : {Look::Hover, Look::Normal, Look::Hover}) {
        button.flash();
        EXPECT_EQ(button.ShownLook(), expected);
    }
    // The fourth step brings the count from 1 to 0, and the real state appears: pressed, which
    // wins over checked.
    button.flash();
    EXPECT_EQ(button.FlashCount(), 0);
    EXPECT_EQ(button.ShownLook(), Look::Pressed);
    // The flash runs once.
    button.flash();
    EXPECT_EQ(button.FlashCount(), 0);
}

TEST(myPushButton, FlashStartsAfterTwoSecondsAndStepsByItsTimers) {
    QWidget parent;
    QElapsedTimer clock;
    // Started before the button exists, so no timer of the button can have begun earlier than the
    // clock and the lower bounds below hold.
    clock.start();
    myPushButton button(&parent, "random", "", {0, 0}, false);
    button.Reposition({0, 0}, 1.0);
    // When each of hover, normal, hover and the final normal look began.
    QList<qint64> changes;
    Look shown = button.ShownLook();
    ASSERT_TRUE(velmo::test::WaitUntil(
        [&] {
            // Runs at every poll and notes the time only when the look differs from the last one
            // seen. The button is neither checked nor hovered, so the last step, from hover to
            // normal, counts as a change too.
            if (button.ShownLook() != shown || button.FlashCount() == 0) {
                if (button.ShownLook() != shown) changes.append(clock.elapsed());
                shown = button.ShownLook();
            }
            return button.FlashCount() == 0;
        },
        10000));
    ASSERT_EQ(changes.size(), 4);
    // Timers never fire early, but a loaded machine may fire them, or see
    // their change, late by any amount: each change comes no sooner than the
    // steps before it add up to (less a millisecond of clock rounding).
    qint64 const earliest[] = {2000, 2000 + 100, 2000 + 100 + 200, 2000 + 100 + 200 + 100};
    // For step 2, the second hover, the bound is 2000 + 100 + 200 - 1 = 2299 ms.
    for (int step = 0; step < 4; ++step) EXPECT_GE(changes[step], earliest[step] - 1) << step;
}

TEST(myPushButton, SheetOfEveryButtonInEveryLook) {
    QWidget parent;
    // Five looks across and one row for each of the 18 names below; a further name needs a further
    // row. A 170 x 120 picture with a 5 pixel margin fills its 180 x 130 cell.
    QImage sheet(5 * 180, 18 * 130, QImage::Format_ARGB32);
    sheet.fill(QColor(0x6a, 0x6a, 0x70));
    QPainter painter(&sheet);
    int row = 0;
    for (char const* name :
         {"todisk", "flickr", "facebook", "random", "double-exposure", "done", "plus", "minus",
          "left arrow", "right arrow", "help", "select_all", "rss", "size_toggle", "resize",
          "settings_left", "settings_right", "setting_switch"}) {
        myPushButton button(&parent, name, "", {0, 0}, true);
        button.Reposition({0, 0}, 1.0);
        EndFlash(button);
        // Normal, hover, pressed, active, active and hovered.
        for (int look = 0; look < 5; ++look) {
            // All three states are set anew for each column, so nothing carries over from the one
            // before: look 4 is checked and hovered but not down.
            button.setChecked(look >= 3);
            Hover(button, look == 1 || look == 4);
            button.setDown(look == 2);
            painter.drawPixmap(look * 180 + 5, row * 130 + 5, button.grab());
        }
        ++row;
    }
    painter.end();
    // Only the writing of the file is checked; the drawn looks are compared with nothing.
    EXPECT_TRUE(sheet.save(velmo::test::OutputPath("skinned_buttons.png")));
}

TEST(myPushButton, MissingPicturesMakeAnEmptyButtonThatNeverFlashes) {
    QWidget parent;
    myPushButton button(&parent, "no such button", "", {0, 0}, false);
    button.Reposition({10, 10}, 1.0);
    EXPECT_TRUE(button.size().isEmpty());
    button.flash();
    // Even after being placed, a button without a picture keeps its full count, so EndFlash must
    // not be used on one.
    EXPECT_EQ(button.FlashCount(), 4);
}

}  // namespace
