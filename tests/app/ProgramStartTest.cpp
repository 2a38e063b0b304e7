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

}  // namespace
}  // namespace app_test
