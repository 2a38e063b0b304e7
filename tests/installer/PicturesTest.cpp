// Writes a picture of every step and box of the installer into the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

#include "InstallerHarness.h"
#include "installer/StringTables.h"

namespace installer::test {
namespace {

void Save(QWidget* widget, QString const& name) {
    widget->show();
    widget->adjustSize();
    ASSERT_TRUE(widget->grab().save(OutputPath(name))) << name.toStdString();
}

TEST(Pictures, EveryStepAndBox) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    fixture.files.lockedFolders = {fixture.Data()};
    SetupController& controller = fixture.Controller();
    QWidget* const window = controller.window();
    window->show();
    ASSERT_TRUE(window->grab().save(OutputPath("installer_step0_licence.png")));

    StringTables const strings({"en"});
    Save(MakeAgreementBox(strings).get(), "installer_agreement_question.png");
    Save(MakeInstallErrorBox(
             strings.Text("install_error_title"),
             strings.Text("install_error_format_string")
                 .arg(strings.Text("target_refused"), "/usr/local/share/Tarnwick/Velmo/Styles.txt"),
             strings.Text("install_error_proceed"))
             .get(),
         "installer_error_panel.png");

    // The install step is grabbed while its run is under way.
    bool grabbed = false;
    fixture.runner.onRun = [&] {
        if (grabbed || !controller.copyInProgress()) return;
        grabbed = window->grab().save(OutputPath("installer_step1_installing.png"));
    };
    controller.forwardButton()->click();
    EXPECT_TRUE(grabbed);
    ASSERT_TRUE(controller.successfulInstall());
    controller.launchBox()->click();
    ASSERT_TRUE(window->grab().save(OutputPath("installer_step2_thanks.png")));

    fixture.runner.answer = [](RecordingToolRunner::Call const&) {
        return ToolRun::Status::Denied;
    };
    controller.backwardButton()->click();
    ASSERT_FALSE(controller.successfulInstall());
    ASSERT_TRUE(window->grab().save(OutputPath("installer_step2_failed.png")));
}

}  // namespace
}  // namespace installer::test
