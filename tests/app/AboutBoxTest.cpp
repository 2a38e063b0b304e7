// The about box inside the program's application object, with a live
// Velmo look on the program's own host.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/AboutBoxLabel.h"
#include "dialog/DialogShell.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/support/TestHostAdapter.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OutputPath.h"

namespace {

// Searches nested widgets too, so the tests do not depend on how the box lays out its labels.
QStringList LabelTexts(AboutBox& box) {
    QStringList texts;
    for (QLabel* const label : box.findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// Returns the first match. A miss fails the test without stopping it and gives null, so a caller
// that goes on has to reckon with that.
QLabel* LabelWith(AboutBox& box, QString const& start) {
    for (QLabel* const label : box.findChildren<QLabel*>()) {
        if (label->text().startsWith(start)) return label;
    }
    ADD_FAILURE() << "no label starting with " << start.toStdString();
    return nullptr;
}

// Reads the data files through "AppData:" from the folder given while it lives.
class ScopedAppData {
public:
    // The old paths are copied in the initializer, before the body replaces them; the destructor
    // puts them back.
    explicit ScopedAppData(QString const& folder)
        : saved(QDir::searchPaths(QStringLiteral("AppData"))) {
        QDir::setSearchPaths(QStringLiteral("AppData"), {folder});
    }
    ~ScopedAppData() { QDir::setSearchPaths(QStringLiteral("AppData"), saved); }

private:
    QStringList saved;
};

// The host is a member and live is deleted in TearDown, so the filter goes before the host it was
// created with. The filters are registered once for the suite, ahead of the first
// CreateGeneralFilter.
class AboutBoxTest : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterFilmFilters(); }
    void SetUp() override {
        live = CreateGeneralFilter(&host, 2);
        ASSERT_NE(live, nullptr);
    }
    void TearDown() override { DeleteGeneralFilter(live); }

    StandaloneHostAdapter host;
    IGeneralFilter* live = nullptr;
};

TEST_F(AboutBoxTest, ShowsTheVersionTheToolkitTheCreditsAndTheNotice) {
    AboutBox box(nullptr);
    EXPECT_EQ(AboutBox::GetVersion(), QStringLiteral(VELMO_VERSION));
    QStringList const texts = LabelTexts(box);
    // The toolkit the program runs on and the processor it was built for.
    EXPECT_TRUE(texts.contains(QStringLiteral("Product Version: <b>%1 %2 Release</b>")
                                   .arg(VELMO_VERSION, QSysInfo::buildCpuArchitecture())))
        << texts.join("\n").toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Qt Version: <b>%1</b>").arg(qVersion())));
    // The credits installed in the source tree's data folder.
    QFile installed(QStringLiteral(VELMO_TEST_DATA_DIR "/Tarnwick/Velmo/AboutBox/Credits.txt"));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly | QIODevice::Text));
    // The whole file has to be the text of one label, decoded as Latin-1.
    EXPECT_TRUE(texts.contains(QString::fromLatin1(installed.readAll())));
    QLabel* const notice = LabelWith(box, "Copyright Tarnwick.");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->wordWrap());
    EXPECT_EQ(box.objectName(), "AboutBox");
    // The mask takes away the bits for the kind of window and leaves the hints. Comparing for
    // equality also catches an extra hint, such as one for a close button.
    EXPECT_EQ(box.windowFlags() & ~Qt::WindowType_Mask,
              Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    // Checks the class of each label, because the click tests below try only the one with the Qt
    // version.
    for (QLabel* const label : box.findChildren<QLabel*>()) {
        EXPECT_NE(qobject_cast<AboutBoxLabel*>(label), nullptr);
    }

    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    // Equal limits mean that the user cannot resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    box.grab().save(velmo::test::OutputPath(QStringLiteral("about_box.png")));
}

// Installed credits are Latin-1 text, read up to a zero byte; without them
// the compiled-in picture shows between two line breaks.
TEST_F(AboutBoxTest, CreditsComeFromTheInstalledFileElseFromTheProgram) {
    // The folder is still empty here, so the first box finds no credits file and has to fall back
    // on the compiled-in picture.
    QTemporaryDir data;
    {
        // The inner block restores the search path before the credits are written. The box is
        // declared later and so is destroyed first, while the path is still in place.
        ScopedAppData const folder(data.path());
        AboutBox box(nullptr);
        EXPECT_TRUE(LabelTexts(box).contains("<br><img src=\":/About.png\"/><br>\n"));
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        box.grab().save(
            velmo::test::OutputPath(QStringLiteral("about_box_compiled_in_credits.png")));
    }
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("AboutBox")));
    QFile credits(data.filePath(QStringLiteral("AboutBox/Credits.txt")));
    ASSERT_TRUE(credits.open(QIODevice::WriteOnly));
    // The 15 bytes are the 13 of "Photos by Ana", the byte e9 and the s. The zero byte is added as
    // an array of its own, because a plain literal would end there. The check below compares the
    // whole label, so any trace of "hidden" would fail it.
    credits.write(QByteArray("Photos by Ana\xe9s", 15) + QByteArray(1, '\0') + "hidden");
    credits.close();
    ScopedAppData const folder(data.path());
    AboutBox box(nullptr);
    EXPECT_TRUE(LabelTexts(box).contains(QStringLiteral("Photos by Ana\u00e9s")));
}

// Does not use the fixture, whose host is the program's own, and therefore registers the filters
// itself. With an empty name and version, only the space before the processor is left in the
// expected text.
TEST(AboutBoxWithoutProgram, AHostThatNamesNoProgramShowsAnEmptyVersion) {
    RegisterFilmFilters();
    // The tests' host names no program.
    framework_test::TestHostAdapter host(PixelOrganization(kColorSpaceRGB, 3, false), IntRect(), 1);
    IGeneralFilter* const live = CreateGeneralFilter(&host, 2);
    ASSERT_NE(live, nullptr);
    AboutBox box(nullptr);
    EXPECT_TRUE(LabelTexts(box).contains(QStringLiteral("Product Version: <b> %1 Release</b>")
                                             .arg(QSysInfo::buildCpuArchitecture())));
    DeleteGeneralFilter(live);
}

TEST_F(AboutBoxTest, ALeftClickAnywhereClosesIt) {
    struct Case {
        char const* where;
        bool onLabel;
        Qt::MouseButton button;
        QDialog::DialogCode result;
    };
    // The left button must close the box from both places. The right button must leave it open,
    // with the result set beforehand.
    for (Case const test : {Case{"background", false, Qt::LeftButton, QDialog::Accepted},
                            Case{"label", true, Qt::LeftButton, QDialog::Accepted},
                            Case{"background", false, Qt::RightButton, QDialog::Rejected},
                            Case{"label", true, Qt::RightButton, QDialog::Rejected}}) {
        AboutBox box(nullptr);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        // A known starting value, so that Accepted can only come from the click.
        box.setResult(QDialog::Rejected);
        QWidget* const target =
            test.onLabel ? static_cast<QWidget*>(LabelWith(box, "Qt Version")) : &box;
        // Positions are in the target's own coordinates: the middle of the label, or a point just
        // inside the corner of the box.
        QPoint const at = test.onLabel ? target->rect().center() : QPoint(2, 2);
        QTest::mouseClick(target, test.button, {}, at);
        EXPECT_EQ(box.result(), test.result) << test.where;
        EXPECT_EQ(box.isVisible(), test.result == QDialog::Rejected) << test.where;
    }
}

// The release point lies outside the label, so a label that accepted only releases within its own
// area would fail here.
TEST_F(AboutBoxTest, APressOnALabelReleasedOnTheBackgroundClosesIt) {
    AboutBox box(nullptr);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QLabel* const label = LabelWith(box, "Qt Version");
    QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
    // The release goes to the label that took the press, wherever the cursor is.
    QTest::mouseRelease(label, Qt::LeftButton, {}, label->mapFrom(&box, QPoint(2, 2)));
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, TheFilterDialogsShellShowsIt) {
    bool shown = false;
    // Queued before the call because ShowAbout has to run the modal loop in which the timer fires.
    // Accepting the box ends that loop, and shown stays false if some other window is modal.
    QTimer::singleShot(0, [&shown] {
        auto* const box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
        shown = box != nullptr;
        if (box) box->accept();
    });
    Shell().ShowAbout(nullptr);
    EXPECT_TRUE(shown);
}

}  // namespace
