#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "AppFixture.h"

namespace app_test {
namespace {

// The built program, started offscreen on two real photos (one with a name
// beyond 7-bit text), opens its filter dialog with both and quits with 0
// once the dialog is closed.
TEST(ProgramStartTest, OpensTheDialogWithThePhotosAndQuitsWithZeroWhenItCloses) {
    QStringList const real = RealPhotos();
    ASSERT_GE(real.size(), 2) << "mate-backgrounds is not installed";
    QTemporaryDir dir;
    QString const accented = dir.filePath(QString::fromUtf8("Fotó straße.jpg"));
    ASSERT_TRUE(QFile::copy(real[1], accented));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_DATA_DIR", VELMO_TEST_DATA_DIR);
    program.setProcessEnvironment(environment);
    program.start(VELMO_START_TEST_PROGRAM, {real[0], accented, "ignored.png"});
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.readAllStandardOutput(), "photos 2 2\n");
}

// Without a photo window the program says so, titled with the company name,
// and ends with -1 instead of a bare failure after a normal start.
TEST(ProgramStartTest, WithoutAPhotoWindowSaysSoAndEndsWithMinusOne) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_DATA_DIR", VELMO_TEST_DATA_DIR);
    program.setProcessEnvironment(environment);
    program.start(VELMO_NO_DIALOG_TEST_PROGRAM, {"photo.jpg"});
    ASSERT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitCode(), 255);
    EXPECT_EQ(program.readAllStandardOutput(),
              "box Tarnwick: This copy of Velmo has no photo window yet, so it cannot open "
              "photos.\n");
}

#ifdef VELMO_INSTALLER_PAYLOAD_DIR
// The installer copies its settings payload into the program's shared data
// folder, so the payload holds that folder's contents, translations included.
TEST(InstallerPayloadTest, CarriesTheSharedDataFolderAsTheProgramReadsIt) {
    QString const payload = VELMO_INSTALLER_PAYLOAD_DIR;
    for (char const* const file : {"/Settings/Styles.txt", "/Settings/AboutBox/Credits.txt",
                                   "/Settings/velmo_de.qm", "/Standalone/Velmo/velmo"}) {
        EXPECT_TRUE(QFile::exists(payload + file)) << file;
    }
}
#endif

}  // namespace
}  // namespace app_test
