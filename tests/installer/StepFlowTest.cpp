// The installer window's steps, buttons, agreement question and launch box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "InstallerHarness.h"
#include "installer/StepIndicator.h"
#include "installer/ThanksStep.h"

namespace installer::test {
namespace {

// Drives an installer window by clicking its buttons and checks what each click does to the
// current step, the button texts, the disk and the launch box. The same two buttons change meaning
// with the step: Quit and Continue on the licence, Install Again and Quit on the last step. Each
// test builds its own InstallerFixture, whose runner and prompts stand between the controller and
// the outside: the tests set the answers or the runner's availability, then read back the
// questions and launches recorded there. An install needs the payload made first and the agreement
// given.
TEST(StepFlow, StartsOnTheLicenceWithQuitAndContinue) {
    InstallerFixture fixture;
    SetupController& controller = fixture.Controller();
    EXPECT_EQ(controller.currentStep(), 0);
    EXPECT_EQ(controller.window()->windowTitle(), QStringLiteral("Velmo Installer"));
    EXPECT_EQ(controller.backwardButton()->text(), QStringLiteral("Quit"));
    EXPECT_EQ(controller.forwardButton()->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(controller.forwardButton()->isEnabled());
    EXPECT_EQ(controller.mainLabel()->text(), QStringLiteral("Please read the licence agreement"));
    EXPECT_TRUE(controller.licenseTextView()->toPlainText().startsWith(
        QStringLiteral("VELMO END-USER LICENCE AGREEMENT")));

    // The three indicators are stacked from the top, one height apart.
    QStringList const labels{QStringLiteral("Licence"), QStringLiteral("Install"),
                             QStringLiteral("Finish")};
    int const height = controller.getIndicatorForStep(0)->height();
    for (int step = 0; step < 3; ++step) {
        StepIndicator const* const indicator = controller.getIndicatorForStep(step);
        ASSERT_NE(indicator, nullptr);
        EXPECT_EQ(indicator->text(), labels[step]);
        EXPECT_EQ(indicator->geometry().top(), step * height);
        EXPECT_EQ(indicator->isCurrentStep(), step == 0);
    }

    // Quitting is a signal, not an exit, so the test can count it and carry on. The spy has to
    // exist before the click, because it records nothing emitted earlier.
    QSignalSpy quit(&controller, &SetupController::terminateRequested);
    controller.backwardButton()->click();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(fixture.runner.calls.isEmpty());
}

TEST(StepFlow, TheLicenceTextRefusesEveryEdit) {
    InstallerFixture fixture;
    QPlainTextEdit* const text = fixture.Controller().licenseTextView();
    QString const before = text->toPlainText();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("typed"));
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Delete);
    // Calling paste() directly covers a way into the text that does not pass through key events.
    text->paste();
    EXPECT_EQ(text->toPlainText(), before);
}

TEST(StepFlow, DisagreeingStaysAndAgreeingInstallsOnToTheThanks) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    // The answers are used in order, one for each question: the first click is refused and the
    // second accepted.
    fixture.prompts.agreementAnswers = {false, true};
    SetupController& controller = fixture.Controller();

    controller.forwardButton()->click();
    EXPECT_EQ(fixture.prompts.agreementQuestions, 1);
    EXPECT_EQ(controller.currentStep(), 0);
    EXPECT_EQ(controller.backwardButton()->text(), QStringLiteral("Quit"));
    EXPECT_EQ(controller.forwardButton()->text(), QStringLiteral("Continue"));
    EXPECT_TRUE(controller.getIndicatorForStep(0)->isCurrentStep());
    // Refusing must leave the disk untouched, not just keep the window on the licence.
    EXPECT_FALSE(QFileInfo::exists(fixture.Installed()));

    // Asked again; agreeing installs and, with no further press, shows step 2.
    controller.forwardButton()->click();
    EXPECT_EQ(fixture.prompts.agreementQuestions, 2);
    // The step is already 2 when click() returns: the test waits for nothing between the press and
    // this check, so step 1 is passed within the one click.
    EXPECT_EQ(controller.currentStep(), 2);
    EXPECT_TRUE(controller.successfulInstall());
    EXPECT_TRUE(QFileInfo::exists(fixture.Installed("Styles.txt")));
    EXPECT_EQ(controller.backwardButton()->text(), QStringLiteral("Install Again"));
    EXPECT_EQ(controller.forwardButton()->text(), QStringLiteral("Quit"));
    EXPECT_EQ(controller.informativeLabel()->text(),
              QStringLiteral("Thank you. Velmo is installed and ready to use."));
    EXPECT_FALSE(controller.getIndicatorForStep(0)->isCurrentStep());
    EXPECT_TRUE(controller.getIndicatorForStep(2)->isCurrentStep());
}

TEST(StepFlow, InstallAgainPassesTheLicenceWithoutAskingAndInstallsOnceMore) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    SetupController& controller = fixture.Controller();
    fixture.AgreeAndInstall();
    ASSERT_EQ(controller.currentStep(), 2);
    // The step and the success flag already hold their final values from the first run, so they
    // cannot show that a second one happened. Deleting an installed file does: it is back only if
    // the files are copied again.
    QFile::remove(fixture.Installed("Styles.txt"));

    controller.backwardButton()->click();
    // The count stays at the 1 left by AgreeAndInstall, which shows that the second run did not
    // ask.
    EXPECT_EQ(fixture.prompts.agreementQuestions, 1);
    EXPECT_EQ(controller.currentStep(), 2);
    EXPECT_TRUE(QFileInfo::exists(fixture.Installed("Styles.txt")));
    EXPECT_TRUE(controller.successfulInstall());
}

TEST(StepFlow, AFailedRunShowsTheFailureText) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    // An unavailable runner is what makes this run fail. A failed run still ends on step 2, so the
    // step number alone does not mean success; successfulInstall() tells the two apart.
    fixture.runner.available = false;
    SetupController& controller = fixture.Controller();
    fixture.AgreeAndInstall();
    EXPECT_EQ(controller.currentStep(), 2);
    EXPECT_FALSE(controller.successfulInstall());
    // The match stops at the colon, which leaves the wording of the reason that follows free to
    // change.
    EXPECT_TRUE(controller.informativeLabel()->text().startsWith(
        QStringLiteral("The installation did not complete:")));
    EXPECT_FALSE(QFileInfo::exists(fixture.Installed()));
}

TEST(StepFlow, TheLaunchBoxIsOfferedOnlyAfterACompleteInstall) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    fixture.runner.available = false;
    SetupController& controller = fixture.Controller();
    fixture.AgreeAndInstall();
    ASSERT_EQ(controller.currentStep(), 2);
    ASSERT_FALSE(controller.successfulInstall());
    // isVisibleTo() asks whether the box would show if the window did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(controller.launchBox()->isVisibleTo(controller.window()));
    EXPECT_FALSE(controller.thanksStepController()->launch());

    // The same controller is used for the retry, so this also checks that a success after a
    // failure brings back the box that the failure hid.
    fixture.runner.available = true;
    controller.backwardButton()->click();
    ASSERT_TRUE(controller.successfulInstall());
    EXPECT_TRUE(controller.launchBox()->isVisibleTo(controller.window()));
}

TEST(StepFlow, TheLaunchBoxStartsTheInstalledProgramByItsAbsolutePath) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    SetupController& controller = fixture.Controller();
    fixture.AgreeAndInstall();
    QCheckBox* const box = controller.launchBox();
    EXPECT_EQ(box->text(), QStringLiteral("Open Velmo when the installer quits"));
    EXPECT_FALSE(box->isChecked());

    // Ticked, then Install Again: the box comes back cleared and, left off,
    // nothing is launched.
    box->click();
    EXPECT_TRUE(controller.thanksStepController()->launch());
    controller.backwardButton()->click();
    ASSERT_EQ(controller.currentStep(), 2);
    EXPECT_FALSE(box->isChecked());
    // Created after the reinstall, this spy counts just the two presses of Quit below.
    QSignalSpy quit(&controller, &SetupController::terminateRequested);
    controller.forwardButton()->click();
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(fixture.prompts.launches.isEmpty());

    // Ticked and forward: launched by the absolute installed path.
    box->click();
    controller.forwardButton()->click();
    EXPECT_EQ(quit.count(), 2);
    // The list was empty after the first quit, so its single entry comes from the second.
    // Comparing the whole list also rules out a double launch.
    EXPECT_EQ(fixture.prompts.launches, QStringList{fixture.Apps("Velmo/velmo")});
}

}  // namespace
}  // namespace installer::test
