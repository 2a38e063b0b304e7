/*
 * Checks how the program finds its looks and what it tells the user when there are none. The tests
 * run against the data folder set by the test main, an empty one, one holding only a stray file,
 * and no setting at all. They steer this through VELMO_DATA_DIR, which the whole process shares,
 * so each test that changes it puts the old value back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppFixture.h"
#include "app/FactoryLooks.h"
#include "film/FilmFilters.h"

namespace app_test {
namespace {

// Points VELMO_DATA_DIR at another folder for the life of the object.
class DataFolder {
public:
    // The old value is saved in the initializer, before the body overwrites it.
    explicit DataFolder(QString const& folder) : saved(qgetenv("VELMO_DATA_DIR")) {
        qputenv("VELMO_DATA_DIR", folder.toLocal8Bit());
    }
    ~DataFolder() { qputenv("VELMO_DATA_DIR", saved); }

private:
    QByteArray saved;
};

class FactoryLooksTest : public testing::Test {
protected:
    void SetUp() override { RegisterFilmFilters(); }
};

TEST_F(FactoryLooksTest, AreTheVelmoSettingsOfTheSharedDataFolder) {
    QList<FactoryLook> const looks = FindFactoryLooks();
    QStringList const files =
        QDir(App().ProductSharedDataFolder() + "/ColorFilm").entryList({"*.f1s"}, QDir::Files);
    // Equal counts mean that no settings file in the folder was passed over.
    EXPECT_EQ(looks.size(), files.size());
    QStringList named;
    for (FactoryLook const& look : looks) named << look.category + '/' + look.name;
    // A look without a category has an empty part before the slash.
    EXPECT_TRUE(named.contains("/Neutral"));
    EXPECT_TRUE(named.contains("Film/Teal"));
    EXPECT_TRUE(named.contains("Frame/Film Code"));
    EXPECT_EQ(MissingLooksText(), QString());
}

// Without looks a person is told what is wrong and what to do, once, in a box
// titled as the start's failures are.
TEST_F(FactoryLooksTest, WithoutLooksABoxSaysWhereTheyWereLookedForAndWhatToDo) {
    QTemporaryDir root;
    DataFolder const empty(root.path());
    QString const folder = root.path() + "/Tarnwick/Velmo";
    QString const remedy =
        "The environment variable VELMO_DATA_DIR names the folder it looks in: set it to a "
        "folder that holds Tarnwick/Velmo, or unset it to use the installed looks.";
    // Both messages share this middle part and the remedy; only their first sentence differs.
    QString const strips =
        "Until it has them, the Film, Mood and Frame strips stay empty and the random button "
        "does nothing.";
    EXPECT_TRUE(FindFactoryLooks().isEmpty());
    EXPECT_EQ(MissingLooksText().toStdString(),
              ("Velmo cannot find its data folder. It looked for " + folder + ".\n\n" + strips +
               "\n\n" + remedy)
                  .toStdString());

    // A folder without a single look, a stray file in it.
    ASSERT_TRUE(QDir().mkpath(folder + "/ColorFilm"));
    QFile stray(folder + "/ColorFilm/Notes.f1s");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    // The file has the right ending but not the content of a setting, so a search that went by
    // names alone would count it as a look.
    stray.write("not a setting");
    stray.close();
    QString const text = MissingLooksText();
    EXPECT_EQ(text.toStdString(), ("Velmo found no looks in its data folder " + folder + ".\n\n" +
                                   strips + "\n\n" + remedy)
                                      .toStdString());

    // Has to exist before the warning opens its box, since its timer is what closes the box.
    BoxCloser boxes(QStringLiteral("missing_looks_box.png"));
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Runs while the box is still open, so title and icon are copied out for the checks that
    // follow.
    boxes.onBox = [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        title = box->windowTitle();
        icon = box->icon();
    };
    WarnWhenLooksAreMissing();
    // Comparing the whole list also proves that just one box appeared.
    EXPECT_EQ(boxes.texts, QStringList{text});
    EXPECT_EQ(title, "Tarnwick");
    EXPECT_EQ(icon, QMessageBox::Critical);
}

// Installed, the program is told how to put its data folder beside itself.
TEST_F(FactoryLooksTest, AnInstalledProgramWithoutLooksIsToldToInstallItsDataFolder) {
    // DataFolder can only set the variable, and this test needs it gone. It is put back right
    // after the call, before the skip or a failed check can matter.
    QByteArray const saved = qgetenv("VELMO_DATA_DIR");
    qunsetenv("VELMO_DATA_DIR");
    QString const text = MissingLooksText();
    qputenv("VELMO_DATA_DIR", saved);
    // An empty text means that looks were found without the variable, which leaves no message to
    // check.
    if (text.isEmpty()) GTEST_SKIP() << "Velmo is installed for the built-for prefix";
    // For a program in /opt/velmo/bin this gives /opt/velmo/share/Tarnwick/Velmo, as cleanPath
    // resolves the two dots.
    QString const beside =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/Tarnwick/Velmo");
    // The second place named in the message is left out of the comparison, which stops at "and
    // for".
    EXPECT_TRUE(
        text.startsWith("Velmo cannot find its data folder. It looked for " + beside + " and for "))
        << text.toStdString();
    EXPECT_TRUE(
        text.endsWith("Install Velmo again together with its data folder: the install "
                      "step puts it into " +
                      beside +
                      ". Or set the environment variable VELMO_DATA_DIR to a folder "
                      "that holds Tarnwick/Velmo."))
        << text.toStdString();
}

}  // namespace
}  // namespace app_test
