/*
 * Checks what the save dialog shows, locks and remembers: its texts in English and German, the
 * default folder, the presets, the sizes and the words of a wait. Most tests build a dialog, set
 * or read its widgets by their object names and compare the result; one presses Save, to follow
 * the choices through QSettings into the next dialog. The texts depend on state outside the
 * dialog, namely the host's queue, the installed translator, the home folder and the stored
 * settings, so a test sets these before it builds the dialog.
 */
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTranslator>

#include "SaveFixture.h"
#include "imaging/budget/OtherProgramsWaitedFor.h"
#include "sharing/SelectingFiles.h"
#include "sharing/ShortenFolderPath.h"
#include "support/OutputPath.h"

namespace save_test {
namespace {

using FormTest = SaveTest;

TEST(ShortenFolderPathTest, LeavesOnlyALeadingHomeFolderOff) {
    QString const home = QDir::homePath();
    // Slashes at the end are dropped and repeated ones become one. With a home folder of /home/u,
    // "/home/u/copy/home/u/a.jpg" shows as "copy/home/u/a.jpg", as only the leading part goes. The
    // home folder itself stays whole, since nothing would be left to show, and a path in other
    // letter case does not count as home.
    struct Case {
        QString path;
        QString shown;
    } const cases[] = {
        {home + "/Pictures/2010/", "Pictures/2010"},
        {home + "/Desktop/", "Desktop"},
        {home + "//Pictures///2010", "Pictures/2010"},
        {"/srv/Pictures/2010/", "/srv/Pictures/2010"},
        {home, home},
        // The home folder's text deeper in a path names another folder.
        {"/mnt/backup" + home + "/Pictures/", "/mnt/backup" + home + "/Pictures"},
        {home + "/copy" + home + "/a.jpg", "copy" + home + "/a.jpg"},
        {home.toUpper() + "/Pictures", home.toUpper() + "/Pictures"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(ShortenFolderPath(c.path), c.shown) << c.path.toStdString();
}

// The scope's texts count the selected and the queued photos: in English
// "pictures" for any count, in German in the singular for one queued photo.
TEST_F(FormTest, ScopeTextsCountTheSelectedAndTheQueuedPhotos) {
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    // Takes the translator out on every way out of the test, also when an assertion returns early,
    // and before the translator itself is destroyed.
    auto const english = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });
    struct Case {
        bool inGerman;
        int queued;
        int selected;
        char const* selectedText;
        char const* allText;
    } const cases[] = {
        {false, 12, 3, "3 selected out of 12 pictures", "All 12 pictures"},
        {false, 12, 0, "0 selected out of 12 pictures", "All 12 pictures"},
        {false, 1, 1, "1 selected out of 1 pictures", "All 1 pictures"},
        {true, 12, 3, "3 von 12 Bildern ausgewählt", "Alle 12 Bilder"},
        {true, 2, 0, "0 von 2 Bildern ausgewählt", "Alle 2 Bilder"},
        {true, 1, 1, "1 von 1 Bild ausgewählt", "Das einzige Bild"},
    };
    // The English rows have to come first: from the first German row on the translator stays
    // installed, so an English row below it would be met with German texts.
    for (Case const& c : cases) {
        if (c.inGerman) QCoreApplication::installTranslator(&german);
        QList<int> all = host.GetAllIDs();
        // Empties the queue of the previous row, since the total in the texts is the number of
        // photos queued.
        host.removeFiles(all);
        QStringList paths;
        // No files of these names are made; the texts need just their number.
        for (int i = 0; i < c.queued; ++i) paths << folder.filePath(QString("p%1.jpg").arg(i));
        host.addFiles(paths);
        // Built after the queue is filled. The number of selected photos is passed in, while the
        // total comes from the queue.
        SelectingFiles scope(c.selected);
        EXPECT_EQ(scope.SelectedPicturesButton()->text(), QString::fromUtf8(c.selectedText));
        EXPECT_EQ(scope.AllPicturesButton()->text(), QString::fromUtf8(c.allText));
        EXPECT_FALSE(scope.SelectedPicturesButton()->isChecked());
        EXPECT_FALSE(scope.AllPicturesButton()->isChecked());
        // Checking one button after the other shows that they exclude each other: the second takes
        // the mark from the first.
        scope.SelectedPicturesButton()->setChecked(true);
        scope.AllPicturesButton()->setChecked(true);
        EXPECT_FALSE(scope.SelectedPicturesButton()->isChecked());
    }
}

TEST_F(FormTest, InGermanTheDialogSpeaksGerman) {
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    // Installed before the dialog is built, so that its texts are German from the start.
    ASSERT_TRUE(QCoreApplication::installTranslator(&german));
    auto const english = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });
    Queue({folder.filePath("a.jpg"), folder.filePath("b.jpg")});
    // One id out of two queued photos, hence "1 von 2" in the text.
    SaveDialog dialog(nullptr, {host.GetAllIDs().first()});
    EXPECT_EQ(dialog.windowTitle(), "Velmo: Auf Festplatte speichern");
    EXPECT_EQ(dialog.selectingFiles->SelectedPicturesButton()->text(),
              QString::fromUtf8("1 von 2 Bildern ausgewählt"));
    EXPECT_EQ(dialog.selectingFiles->AllPicturesButton()->text(), "Alle 2 Bilder");
    dialog.show();
    QCoreApplication::processEvents();
    dialog.grab().save(velmo::test::OutputPath(QStringLiteral("save_dialog_german.png")));
}

// While the render waits for another Velmo program, the words that name it
// are shown whole under the bar, in English and German, and go once it
// renders: inside the bar, centred on a field narrower than they are, both
// their ends were cut off.
TEST_F(FormTest, TheWordsOfAWaitAreShownWholeUnderTheBar) {
    QTranslator german;
    ASSERT_TRUE(german.load(QStringLiteral(VELMO_GERMAN_TRANSLATION)));
    auto const english = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });
    // A made-up report of one other program, so that the test needs no second process. The
    // 507,000,000 bytes must appear as "507 MB", counted in millions.
    programs_ledger::Others others;
    others.reserved = others.held = 507'000'000;
    others.programs = 1;
    others.name = "render_photos";
    others.pid = 4909;
    struct Case {
        bool inGerman;
        char const* words;
    } const cases[] = {
        {false,
         "Waiting for another Velmo program (render_photos, process 4909), which holds 507 MB "
         "of the computer's memory."},
        {true,
         "Wartet auf ein anderes Velmo-Programm (render_photos, Prozess 4909), das 507 MB des "
         "Arbeitsspeichers des Computers belegt."},
    };
    Queue({folder.filePath("a.jpg")});
    // English goes first here too, as the translator stays installed once the German case has
    // begun.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.inGerman ? "German" : "English");
        if (c.inGerman) {
            ASSERT_TRUE(QCoreApplication::installTranslator(&german));
        }
        SaveDialog dialog(nullptr, host.GetAllIDs());
        auto* const bar = Child<QProgressBar>(dialog, "progressBar");
        auto* const words = Child<QLabel>(dialog, "waitingLabel");
        ASSERT_TRUE(bar && words);
        dialog.show();
        // The bar starts out hidden and no batch runs here to bring it up, so the test shows it
        // itself. The dialog has to be on screen as well, or isVisible() would be false for the
        // words in any case.
        bar->show();
        {
            // The wait lasts as long as this object lives. The block ends it before the next
            // progress is given.
            WaitingForOtherPrograms const waiting(others);
            dialog.UpdateProgress(0.0);
            QCoreApplication::processEvents();
            EXPECT_TRUE(words->isVisible());
            EXPECT_EQ(words->text(), QString::fromUtf8(c.words));
            // The bar keeps to its percentage while the sentence stands in the label below it.
            EXPECT_EQ(bar->text(), "0%");
            // The label must end inside the dialog, or the end of the sentence would be cut off.
            EXPECT_LE(words->geometry().right(), dialog.rect().right());
            dialog.grab().save(velmo::test::OutputPath(
                QStringLiteral("save_dialog_waiting_%1.png").arg(c.inGerman ? "de" : "en")));
        }
        // The first progress after the wait takes the words away, and 0.5 shows as "50%".
        dialog.UpdateProgress(0.5);
        EXPECT_FALSE(words->isVisible());
        EXPECT_EQ(bar->text(), "50%");
    }
}

// Pins what a new user sees. The pieces hang together: the default suffix fills the suffix field
// and the example's file name, and the desktop folder is shown without its leading home folder.
TEST_F(FormTest, OpensWithTheDefaultsWhenNothingIsStored) {
    Queue({folder.filePath("a.jpg"), folder.filePath("b.jpg")});
    SaveDialog dialog(nullptr, {host.GetAllIDs().first()});
    EXPECT_EQ(dialog.windowTitle(), "Velmo: Save To Disk");
    EXPECT_EQ(SaveDialog::GetDefaultFilenameSuffix(), "-Velmo");
    EXPECT_EQ(Child<QComboBox>(dialog, "presetBox")->currentText(), "Custom");
    EXPECT_TRUE(dialog.selectingFiles->SelectedPicturesButton()->isChecked());
    EXPECT_EQ(dialog.selectingFiles->SelectedPicturesButton()->text(),
              "1 selected out of 2 pictures");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "otherFolderButton")->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(dialog, "folderField")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(dialog, "folderField")->text(), "Desktop");
    EXPECT_EQ(Child<QLineEdit>(dialog, "suffixField")->text(), "-Velmo");
    EXPECT_EQ(Child<QLabel>(dialog, "exampleLabel")->text(), "Example: Photo-Velmo.jpg");
    EXPECT_EQ(Child<QComboBox>(dialog, "sizeBox")->currentText(), "Original");
    // With the original size there is no length to keep to, which is expressed as -1.
    EXPECT_EQ(dialog.GetOutputLength(), -1);
    EXPECT_TRUE(Child<QLabel>(dialog, "progressLabel")->isHidden());
    EXPECT_TRUE(Child<QProgressBar>(dialog, "progressBar")->isHidden());
    dialog.show();
    QCoreApplication::processEvents();
    dialog.grab().save(velmo::test::OutputPath(QStringLiteral("save_dialog.png")));
}

// The desktop folder the system names, in whatever language; a home without
// one saves into its pictures folder.
TEST_F(FormTest, TheDefaultFolderIsTheSystemsDesktopElseThePicturesFolder) {
    // The file in which the desktop folder's name is looked up; each row below writes its own or
    // leaves it out.
    QString const userDirs =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/user-dirs.dirs";
    // The rows in turn: no entry but a Desktop folder; an entry that names a folder in another
    // language; neither of them; and an entry that names the home folder itself, which must not be
    // taken for a desktop. The last two fall back to the pictures folder.
    struct Case {
        char const* desktopEntry;  // the user-dirs.dirs line; none when empty
        char const* made;          // the folder made in the home folder; none when empty
        char const* shown;
    } const cases[] = {
        {"", "Desktop", "Desktop"},
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "Schreibtisch", "Schreibtisch"},
        {"", "", "Pictures"},
        {"XDG_DESKTOP_DIR=\"$HOME/\"", "", "Pictures"},
    };
    for (Case const& c : cases) {
        // Folder and entry are cleared before each row, as a Desktop left over would be found in
        // the rows that are to have none.
        QDir(QDir::home().filePath("Desktop")).removeRecursively();
        if (*c.made) QDir::home().mkpath(c.made);
        QFile::remove(userDirs);
        if (*c.desktopEntry) {
            // The file object ends with this block, which closes it, so the line is on disk before
            // the dialog reads it.
            QFile file(userDirs);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(c.desktopEntry) + "\n");
        }
        SaveDialog dialog(nullptr, {});
        EXPECT_EQ(Child<QLineEdit>(dialog, "folderField")->text(), c.shown) << c.desktopEntry;
        dialog.grab().save(
            velmo::test::OutputPath(QStringLiteral("save_dialog_folder_%1.png").arg(c.shown)));
        // Removed again, so that the next row does not find this row's folder.
        if (*c.made) QDir(QDir::home().filePath(c.made)).removeRecursively();
    }
    QFile::remove(userDirs);
}

// For each preset, changes the fields first and then checks that the preset overrides and locks
// them, and that going back to Custom, entry 4, frees them.
TEST_F(FormTest, PresetsSetAndLockTheFolderSuffixAndSize) {
    struct Case {
        int index;
        char const* name;
        char const* suffix;
    } const cases[] = {
        {0, "Photoshop Elements", ""},
        {1, "iPhoto", ""},
        {2, "Picasa", "-Velmo"},
        {3, "ACDSee Photo Manager", "-Velmo"},
    };
    for (Case const& c : cases) {
        SaveDialog dialog(nullptr, {});
        auto* const sizeBox = Child<QComboBox>(dialog, "sizeBox");
        // Neither value is one that a preset sets, so the checks below can pass only if choosing
        // the preset replaced both.
        Child<QLineEdit>(dialog, "suffixField")->setText("_typed");
        sizeBox->setCurrentIndex(2);
        ChoosePreset(dialog, c.index);
        EXPECT_EQ(Child<QComboBox>(dialog, "presetBox")->currentData().toString(), c.name);
        EXPECT_TRUE(Child<QRadioButton>(dialog, "sameFolderButton")->isChecked()) << c.name;
        EXPECT_FALSE(Child<QLineEdit>(dialog, "folderField")->isEnabled()) << c.name;
        EXPECT_EQ(Child<QLineEdit>(dialog, "suffixField")->text(), c.suffix);
        // The example follows the suffix: an empty one gives "Photo.jpg", "-Velmo" gives
        // "Photo-Velmo.jpg".
        EXPECT_EQ(Child<QLabel>(dialog, "exampleLabel")->text(),
                  QString("Example: Photo%1.jpg").arg(c.suffix));
        EXPECT_EQ(sizeBox->currentIndex(), 0);
        for (char const* locked :
             {"sameFolderButton", "otherFolderButton", "browseButton", "suffixField", "sizeBox"}) {
            EXPECT_FALSE(Child<QWidget>(dialog, locked)->isEnabled()) << c.name << " " << locked;
        }
        // The preset box stays free, or there would be no way back from a preset.
        EXPECT_TRUE(Child<QComboBox>(dialog, "presetBox")->isEnabled());

        // Back to Custom: unlocked, the default suffix again, folder and size kept.
        ChoosePreset(dialog, 4);
        for (char const* unlocked :
             {"sameFolderButton", "otherFolderButton", "browseButton", "suffixField", "sizeBox"}) {
            EXPECT_TRUE(Child<QWidget>(dialog, unlocked)->isEnabled()) << c.name << " " << unlocked;
        }
        // Neither the typed suffix nor the preset's own comes back.
        EXPECT_EQ(Child<QLineEdit>(dialog, "suffixField")->text(), "-Velmo");
        EXPECT_TRUE(Child<QRadioButton>(dialog, "sameFolderButton")->isChecked());
        // Choosing Custom while it is already chosen must change nothing, so the size picked just
        // before has to stay.
        sizeBox->setCurrentIndex(3);
        ChoosePreset(dialog, 4);
        EXPECT_EQ(sizeBox->currentIndex(), 3);
    }
}

TEST_F(FormTest, SizesHandTheirLengthsToTheEngine) {
    SaveDialog dialog(nullptr, {});
    auto* const sizeBox = Child<QComboBox>(dialog, "sizeBox");
    // The limits for the longer side in the order of the size box; -1 sets none.
    int const lengths[] = {-1, 1600, 640, 320};
    for (int i = 0; i < 4; ++i) {
        sizeBox->setCurrentIndex(i);
        EXPECT_EQ(dialog.GetOutputLength(), lengths[i]);
    }
}

TEST_F(FormTest, OtherFolderIsChosenThroughTheFolderQuestion) {
    SaveDialog dialog(nullptr, {});
    // Starts from the source's folder, so that the browse button has to switch to the other folder
    // by itself.
    Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);
    EXPECT_FALSE(Child<QLineEdit>(dialog, "folderField")->isEnabled());
    QString const chosen = QDir::homePath() + "/Pictures/2010";
    // The chosen folder and its parent are now both missing, which the second question below
    // relies on.
    ASSERT_TRUE(QDir(QDir::homePath() + "/Pictures").removeRecursively());
    prompts.folderAnswer = chosen;
    Child<QPushButton>(dialog, "browseButton")->click();
    EXPECT_TRUE(Child<QRadioButton>(dialog, "otherFolderButton")->isChecked());
    EXPECT_TRUE(Child<QLineEdit>(dialog, "folderField")->isEnabled());
    ASSERT_EQ(prompts.folderQuestions.size(), 1);
    // The question opens at the folder set so far, here the default one.
    EXPECT_EQ(prompts.folderQuestions[0], "Browse For Folder | " + QDir::homePath() + "/Desktop/");
    EXPECT_EQ(Child<QLineEdit>(dialog, "folderField")->text(), "Pictures/2010");

    // Cancelling the question keeps the folder. One that does not exist yet
    // is asked from the nearest folder on the way to it that does, not from
    // the working folder.
    prompts.folderAnswer.clear();
    // An empty answer stands for a cancelled question.
    Child<QPushButton>(dialog, "browseButton")->click();
    // Pictures/2010 is missing and so is Pictures, which leaves the home folder as the nearest one
    // that exists.
    EXPECT_EQ(prompts.folderQuestions[1], "Browse For Folder | " + QDir::homePath());
    EXPECT_EQ(Child<QLineEdit>(dialog, "folderField")->text(), "Pictures/2010");
    ASSERT_TRUE(QDir().mkpath(chosen));
    Child<QPushButton>(dialog, "browseButton")->click();
    // Once the folder has been made, the question opens in it directly.
    EXPECT_EQ(prompts.folderQuestions[2], "Browse For Folder | " + chosen + "/");
}

// Follows the choices through three dialogs: the first saves and so stores them, the second shows
// them and is cancelled after a change, and the third must still show what the first stored.
TEST_F(FormTest, ChoicesAreRememberedOnlyWhenSaveIsPressed) {
    QList<int> const ids = Queue(Photos(1));
    prompts.folderAnswer = folder.filePath("out");
    QDir().mkpath(prompts.folderAnswer);
    {
        SaveDialog dialog(nullptr, ids);
        dialog.selectingFiles->AllPicturesButton()->setChecked(true);
        Child<QPushButton>(dialog, "browseButton")->click();
        Child<QLineEdit>(dialog, "suffixField")->setText("_mine");
        Child<QComboBox>(dialog, "sizeBox")->setCurrentIndex(3);
        ClickSave(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(prompts.reports.isEmpty());
    }
    QSettings settings;
    settings.beginGroup("FilterDialog/ColorFilm");
    // False because all pictures were chosen, not the selected ones.
    EXPECT_EQ(settings.value("Process Selection").toBool(), false);
    EXPECT_EQ(settings.value("Save To Original Folder").toBool(), false);
    // Stored with a slash at the end, though the folder field shows the path without it.
    EXPECT_EQ(settings.value("Save Folder").toString(), folder.filePath("out") + "/");
    EXPECT_EQ(settings.value("Save File Suffix").toString(), "_mine");
    EXPECT_EQ(settings.value("Save Size Index").toInt(), 3);
    // Custom is entry 4 of the preset box, after the four presets 0 to 3.
    EXPECT_EQ(settings.value("Preset").toInt(), 4);
    settings.endGroup();
    {
        SaveDialog dialog(nullptr, ids);
        EXPECT_TRUE(dialog.selectingFiles->AllPicturesButton()->isChecked());
        EXPECT_EQ(Child<QLineEdit>(dialog, "suffixField")->text(), "_mine");
        EXPECT_EQ(Child<QLabel>(dialog, "exampleLabel")->text(), "Example: Photo_mine.jpg");
        EXPECT_EQ(Child<QComboBox>(dialog, "sizeBox")->currentIndex(), 3);
        EXPECT_EQ(Child<QLineEdit>(dialog, "folderField")->text(), folder.filePath("out"));
        // Changed and closed without Save: nothing reaches the store.
        auto const ends = Endings(dialog);
        // This preset empties the suffix, so a change that slipped into the store would show in
        // the reopened dialog as another preset and a lost "_mine".
        ChoosePreset(dialog, 1);
        Child<QPushButton>(dialog, "cancelButton")->click();
        EXPECT_EQ(*ends, Ends({QDialog::Rejected}));
    }
    SaveDialog reopened(nullptr, ids);
    EXPECT_EQ(Child<QComboBox>(reopened, "presetBox")->currentIndex(), 4);
    EXPECT_EQ(Child<QLineEdit>(reopened, "suffixField")->text(), "_mine");
}

// Each stored value is one the dialog cannot use: 17 lies past the last preset, 4; -3 lies below
// the first size; and the folder is not an absolute path. Each must fall back on its own default.
TEST_F(FormTest, DamagedStoredChoicesFallBackToTheDefaults) {
    QSettings settings;
    settings.beginGroup("FilterDialog/ColorFilm");
    settings.setValue("Preset", 17);
    settings.setValue("Save Size Index", -3);
    settings.setValue("Save Folder", "relative/folder");
    settings.endGroup();
    SaveDialog dialog(nullptr, {});
    EXPECT_EQ(Child<QComboBox>(dialog, "presetBox")->currentText(), "Custom");
    EXPECT_EQ(Child<QComboBox>(dialog, "sizeBox")->currentIndex(), 0);
    EXPECT_EQ(Child<QLineEdit>(dialog, "folderField")->text(), "Desktop");
}

}  // namespace
}  // namespace save_test
