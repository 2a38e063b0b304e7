// Writes a picture of every step and box of the installer into the build folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>

#include "InstallerHarness.h"
#include "installer/StringTables.h"

namespace installer::test {
namespace {

// Renders installer widgets and the manual to PNG files for people to look at; no pixels are
// compared. One controller is driven through a whole sequence, from the first step through an
// install and the thanks to a failed run, so each window picture depends on the clicks before it.
// The message boxes are built straight from the string tables, without the controller. The
// manual's page is painted from its HTML with no window at all.
void Save(QWidget* widget, QString const& name) {
    widget->show();
    widget->adjustSize();
    // A fatal assertion returns from this helper only, so the calling test still goes on to its
    // next picture.
    ASSERT_TRUE(widget->grab().save(OutputPath(name))) << name.toStdString();
}

TEST(Pictures, EveryStepAndBox) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    // Plain writes below the data root fail, which sends the install through fixture.runner; the
    // onRun hook further down depends on that.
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
    Save(MakeInstallErrorBox(strings.Text("install_error_title"),
                             strings.Text("install_error_format_string")
                                 .arg(strings.Format("unsafe_folder", "/usr/local/share"),
                                      "/usr/local/share/Tarnwick/Velmo/Styles.txt"),
                             strings.Text("install_error_proceed"))
             .get(),
         "installer_unsafe_folder_panel.png");

    // The install step is grabbed while its run is under way.
    bool grabbed = false;
    // The hook stays set for later runs, but once a picture is saved the flag keeps it from being
    // overwritten.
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

// The manual's first page as the PDF lays it out (A4, 20 mm margins, 96 dpi).
TEST(Pictures, TheManualsFirstPage) {
    QFile html(qEnvironmentVariable("VELMO_SOURCE_DIR") + "/installer/manual/Manual.html");
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(html.readAll()));
    EXPECT_TRUE(document.toPlainText().contains("share/Tarnwick/Velmo"));
    // At 96 dpi, 210 x 297 mm is about 794 x 1123 pixels and 20 mm about 76, which leaves 642 x
    // 971 for text.
    QSizeF const page(794 - 2 * 76, 1123 - 2 * 76);
    document.setPageSize(page);
    QImage image(794, 1123, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(76, 76);
    // The painter is already moved by the margins, so the rectangle starts at the document's own
    // origin; it clips away the following pages.
    document.drawContents(&painter, QRectF(QPointF(0, 0), page));
    painter.end();
    ASSERT_TRUE(image.save(OutputPath("installer_manual_page1.png")));
}

}  // namespace
}  // namespace installer::test
