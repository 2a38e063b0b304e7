#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "AppFixture.h"

namespace app_test {
namespace {

// Runs the start test program offscreen over the data folder given and
// answers its output, once it ended with 0.
QString RunStartTestProgram(QStringList const& arguments, QString const& data) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_DATA_DIR", data);
    program.setProcessEnvironment(environment);
    program.start(VELMO_START_TEST_PROGRAM, arguments);
    EXPECT_TRUE(program.waitForFinished(120000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(program.readAllStandardOutput());
}

QString const kRefusedHeading =
    "box Velmo: Velmo opens only colour photos in JPEG files, whose names end in .jpg or "
    ".jpeg. These were not opened:\n\n";

// The built program, started offscreen on two real photos (one with a name
// beyond 7-bit text), opens its filter dialog with both and quits with 0
// once the dialog is closed. The files it does not take are told of in one
// box over the dialog.
TEST(ProgramStartTest, OpensTheDialogWithThePhotosAndQuitsWithZeroWhenItCloses) {
    QStringList const real = RealPhotos();
    ASSERT_GE(real.size(), 2) << "mate-backgrounds is not installed";
    QTemporaryDir dir;
    QString const accented = dir.filePath(QString::fromUtf8("Fotó straße.jpg"));
    ASSERT_TRUE(QFile::copy(real[1], accented));
    QString const picture = dir.filePath("picture.png");
    QImage(8, 8, QImage::Format_RGB32).save(picture);
    QString const output =
        RunStartTestProgram({real[0], accented, "ignored.png", picture}, VELMO_TEST_DATA_DIR);
    // The box may still be open when the dialog reports.
    QString const box = kRefusedHeading + "'ignored.png': there is no such file or folder.\n'" +
                        picture + "': PNG image, not a JPEG photo.\n";
    EXPECT_TRUE(output == box + "photos 2 2\n" || output == "photos 2 2\n" + box)
        << output.toStdString();
}

// Without its looks the program says so once, titled with the company name,
// and goes on.
TEST(ProgramStartTest, WithoutLooksSaysSoOnceAndGoesOn) {
    QStringList const real = RealPhotos();
    ASSERT_GE(real.size(), 1) << "mate-backgrounds is not installed";
    QTemporaryDir empty;
    QString const output = RunStartTestProgram({real[0]}, empty.path());
    EXPECT_TRUE(
        output.startsWith("box Tarnwick: Velmo cannot find its data folder. It looked "
                          "for " +
                          empty.path() + "/Tarnwick/Velmo.\n"))
        << output.toStdString();
    EXPECT_EQ(output.count("box "), 1) << output.toStdString();
    EXPECT_TRUE(output.endsWith("photos 1 1\n")) << output.toStdString();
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

// Run in German, the program speaks German and so do Qt's own buttons and
// file dialog, whose translation it finds in Qt's folder, not in its own;
// run in English, both speak English, and so they do in French, which Qt
// speaks and the program does not.
TEST(ProgramStartTest, QtsOwnTextsSpeakTheProgramsLanguage) {
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath("Tarnwick/Velmo")));
    ASSERT_TRUE(QFile::copy(VELMO_TRANSLATIONS_DIR "/velmo_de.qm",
                            data.filePath("Tarnwick/Velmo/velmo_de.qm")));
    struct Case {
        char const* lang;
        char const* language;
        char const* said;
    } const cases[] = {
        {"de_DE.UTF-8", "de", "Schwarzweißfilm\nVerwerfen\nAbbrechen\nSuchen in:\nDatei&name:\n"},
        {"en_US.UTF-8", "en", "Black and White Film\nDiscard\nCancel\nLook in:\nFile &name:\n"},
        {"fr_FR.UTF-8", "fr", "Black and White Film\nDiscard\nCancel\nLook in:\nFile &name:\n"},
    };
    for (Case const& c : cases) {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (char const* const variable : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            environment.remove(variable);
        }
        environment.insert("LANG", c.lang);
        environment.insert("LANGUAGE", c.language);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VELMO_DATA_DIR", data.path());
        program.setProcessEnvironment(environment);
        program.start(VELMO_LANGUAGE_TEST_PROGRAM);
        ASSERT_TRUE(program.waitForFinished(120000));
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()).toStdString(), c.said)
            << c.lang;
    }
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
