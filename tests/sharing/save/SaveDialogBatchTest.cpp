/*
 * Runs whole saves through the save dialog and checks what lands on disk, what the user is told
 * and how the dialog ends. A test makes photos, puts them into the host's queue, sets the dialog's
 * fields by their object names, presses Save and then reads the target folder. The `prompts`
 * record stands in for the user: it gives the answers to the folder and overwrite questions and
 * gathers the warnings and reports, so it must be set before the click that asks. Where the moment
 * matters, hooks on reading and rendering step into the batch while it runs.
 */
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include "SaveFixture.h"
#include "framework/ParameterKey.h"
#include "sharing/SelectingFiles.h"
#include "support/OutputPath.h"

namespace save_test {
namespace {

using BatchTest = SaveTest;

// Each preset's target: over the source, or beside it with the default suffix.
TEST_F(BatchTest, PhotoManagerPresetsReplaceTheSourceOrWriteBesideIt) {
    struct Case {
        int preset;
        char const* target;  // empty: the source itself
    } const cases[] = {
        {0, ""},
        {1, ""},
        {2, "photo0-Velmo.jpg"},
        {3, "photo0-Velmo.jpg"},
    };
    // A folder of its own for each preset, so that its listing shows what that one preset wrote:
    // one name for 0 and 1, two names for 2 and 3.
    for (Case const& c : cases) {
        QString const album = folder.filePath(QString("album%1").arg(c.preset));
        QStringList const photos = Photos(1, album);
        // Taken before the save and used both ways: the source must differ from it when it is
        // replaced, and equal it when the photo is written beside it.
        QByteArray const before = Bytes(photos[0]);
        // A target left from an earlier run is replaced without a question.
        if (*c.target) QFile::copy(photos[0], album + "/" + c.target);
        QList<int> const ids = Queue(photos);
        SaveDialog dialog(nullptr, ids);
        ChoosePreset(dialog, c.preset);
        ClickSave(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.preset;
        EXPECT_TRUE(prompts.warnings.isEmpty());
        EXPECT_TRUE(prompts.reports.isEmpty()) << prompts.reports.join("").toStdString();
        QStringList const files = QDir(album).entryList(QDir::Files);
        if (*c.target) {
            // The names come sorted, and "-" sorts before ".", so the saved file stands before its
            // source.
            EXPECT_EQ(files, QStringList({"photo0-Velmo.jpg", "photo0.jpg"})) << c.preset;
            EXPECT_EQ(Bytes(photos[0]), before) << c.preset;
            // The target left from the earlier run was a plain copy of the source, so other bytes
            // here prove that it was written anew and not just kept.
            EXPECT_NE(Bytes(album + "/" + c.target), before) << c.preset;
            EXPECT_EQ(LongerSide(album + "/" + c.target), 480);
        } else {
            // One name in the folder also shows that replacing the source leaves no second file
            // beside it.
            EXPECT_EQ(files, QStringList({"photo0.jpg"})) << c.preset;
            EXPECT_NE(Bytes(photos[0]), before) << c.preset;
            EXPECT_EQ(LongerSide(photos[0]), 480);
        }
        // The queue outlives the dialog, so it is emptied here for the next preset to start with
        // its own photo alone.
        QList<int> queued = host.GetAllIDs();
        host.removeFiles(queued);
    }
}

// Saves one photo twice through two dialogs: first as photo0_film.jpg into the folder chosen by
// browsing, then as photo0.v2.jpg beside the source.
TEST_F(BatchTest, CustomWritesTheSuffixIntoTheChosenOrTheSourceFolder) {
    QStringList const photos = Photos(1, folder.filePath("album"));
    QList<int> const ids = Queue(photos);
    // The answer has to be in place before the browse button is clicked, since the click asks the
    // question and takes the answer at once.
    prompts.folderAnswer = folder.filePath("chosen");
    QDir().mkpath(prompts.folderAnswer);
    {
        SaveDialog dialog(nullptr, ids);
        Child<QPushButton>(dialog, "browseButton")->click();
        Child<QLineEdit>(dialog, "suffixField")->setText("_film");
        ClickSave(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(QDir(folder.filePath("chosen")).entryList(QDir::Files),
              QStringList({"photo0_film.jpg"}));
    {
        SaveDialog dialog(nullptr, ids);
        // Save stored the first dialog's choices, among them the other folder, so this dialog has
        // to be turned to the source's folder by hand.
        Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);
        Child<QLineEdit>(dialog, "suffixField")->setText(".v2");
        ClickSave(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The suffix goes before the source's first dot.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("album/photo0.v2.jpg")));
    // Neither target existed before its save, so there was nothing to ask about overwriting.
    EXPECT_TRUE(prompts.warnings.isEmpty());
}

// A "/" in the suffix would name a folder that is not there: the dialog says
// so before rendering anything, and stays open to have it mended.
TEST_F(BatchTest, ASuffixHoldingASlashIsRefusedWithWhatIsWrong) {
    QStringList const photos = Photos(1, folder.filePath("album"));
    QList<int> const ids = Queue(photos);
    SaveDialog dialog(nullptr, ids);
    // Attached before Save is pressed, so that an ending during the click would be recorded.
    auto const ends = Endings(dialog);
    Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);
    Child<QLineEdit>(dialog, "suffixField")->setText("_a/b");
    QStringList reports;
    // Runs in place of showing the report modally: the text is copied while the report still
    // exists, and the return value lets the save go on as if the user had closed it.
    prompts.runDialog = [&reports](QDialog& report) {
        reports << report.findChild<QTextEdit*>()->toPlainText();
        report.show();
        // Lets the report lay itself out before its picture is taken.
        QCoreApplication::processEvents();
        report.grab().save(
            velmo::test::OutputPath(QStringLiteral("save_dialog_suffix_refused.png")));
        return QDialog::Accepted;
    };
    ClickSave(dialog);
    EXPECT_EQ(reports, QStringList({"The suffix \"_a/b\" holds \"/\", which no file name may hold. "
                                    "Please remove it and save again."}));
    // Folders are listed along with files, because a suffix taken as it stands would give
    // "photo0_a/b.jpg", and a folder "photo0_a" made for it would be missed by a list of files
    // alone.
    EXPECT_EQ(QDir(folder.filePath("album")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"photo0.jpg"}));
    // No ending and a Save button that can be pressed: the user can mend the suffix in the same
    // dialog.
    EXPECT_TRUE(ends->isEmpty());
    EXPECT_TRUE(Child<QPushButton>(dialog, "saveButton")->isEnabled());
}

// A chosen folder that is gone (or never was) is made; one that cannot be
// made is named with the system's reason before anything renders.
TEST_F(BatchTest, AMissingTargetFolderIsMadeAndOneThatCannotBeIsNamed) {
    QList<int> const ids = Queue(Photos(1, folder.filePath("album")));
    // A plain file where a folder is needed. Making "blocker/sub" below it fails for every user,
    // while a folder merely closed to writing would not stop root.
    QFile blocker(folder.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // For the first case two levels, "new" and "deeper", have to be made, as neither exists yet.
    struct Case {
        QString chosen;
        QString report;  // empty: saved
    } const cases[] = {
        {folder.filePath("new/deeper"), ""},
        {folder.filePath("blocker/sub"),
         "Unable to create the folder '" + folder.filePath("blocker/sub") + "': Not a directory"},
    };
    for (Case const& c : cases) {
        // The record of reports is shared by the cases, so each starts with an empty one and its
        // comparison sees its own report alone.
        prompts.reports.clear();
        prompts.folderAnswer = c.chosen;
        SaveDialog dialog(nullptr, ids);
        Child<QPushButton>(dialog, "browseButton")->click();
        ClickSave(dialog);
        if (c.report.isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(prompts.reports.isEmpty()) << prompts.reports.join("").toStdString();
            EXPECT_EQ(LongerSide(c.chosen + "/photo0-Velmo.jpg"), 480);
        } else {
            // The list must hold this one text and no more: a batch that went on would add a
            // report on the photo it could not write.
            EXPECT_EQ(prompts.reports, QStringList({c.report}));
        }
    }
}

// A photo that cannot be written is named by the file it was to become,
// with the system's reason, not by its source; under the report the dialog
// shows no progress done.
TEST_F(BatchTest, AFailedSaveNamesItsTargetAndTheSystemsReason) {
    QList<int> const ids = Queue(Photos(1, folder.filePath("album")));
    prompts.folderAnswer = folder.filePath("out");
    // The default suffix turns photo0.jpg into this name. Making a folder of that name also makes
    // "out" around it, so the target folder is fine and just the photo's own file cannot be
    // written.
    QString const target = prompts.folderAnswer + "/photo0-Velmo.jpg";
    // A folder where the photo's file would go.
    ASSERT_TRUE(QDir().mkpath(target));
    SaveDialog dialog(nullptr, ids);
    Child<QPushButton>(dialog, "browseButton")->click();
    auto* const bar = Child<QProgressBar>(dialog, "progressBar");
    QStringList reports;
    bool doneShown = false;
    // The bar is looked at from in here because what counts is its state while the user reads the
    // report, not after the dialog has moved on.
    prompts.runDialog = [&](QDialog& report) {
        reports << report.findChild<QTextEdit*>()->toPlainText();
        // A hidden bar counts as showing nothing done, whatever value it still holds. This is
        // noted before the dialog is shown for its picture.
        doneShown = !bar->isHidden() && bar->value() == bar->maximum();
        dialog.show();
        QCoreApplication::processEvents();
        dialog.grab().save(velmo::test::OutputPath(QStringLiteral("save_dialog_failed.png")));
        return QDialog::Accepted;
    };
    ClickSave(dialog);
    EXPECT_EQ(reports,
              QStringList({"Unable to save '" + target + "': Filename refers to a directory\n"}));
    EXPECT_FALSE(doneShown);
}

// Photos of one name from two folders meet in the chosen folder: each keeps a
// file of its own, and a numbered name never replaces a file already there.
TEST_F(BatchTest, SameNamesFromTwoFoldersEachKeepTheirOwnFile) {
    // Both sources are called photo0.jpg, so with the default suffix both ask for photo0-Velmo.jpg
    // in the one chosen folder.
    QString const one = folder.filePath("one/photo0.jpg");
    QString const two = folder.filePath("two/photo0.jpg");
    QString const chosen = folder.filePath("chosen");
    // The "x" is just a file name for path() to cut off, so that all three entries yield the
    // folder to make.
    for (QString const& made : {one, two, chosen + "/x"}) QDir().mkpath(QFileInfo(made).path());
    // The two photos get different second arguments, so that their saved files can be told apart
    // below.
    MakePhoto(one, 0, 480);
    MakePhoto(two, 1, 480);
    // The first is queued again too, as for a second look at it.
    QStringList const photos = {one, two, one};
    // Takes the first numbered name before the batch starts. The three queued photos must then get
    // the plain name, "-3" and "-4", stepping over "-2".
    QFile::copy(two, chosen + "/photo0-Velmo-2.jpg");
    QByteArray const kept = Bytes(chosen + "/photo0-Velmo-2.jpg");
    QList<int> const ids = Queue(photos);
    prompts.folderAnswer = chosen;
    SaveDialog dialog(nullptr, ids);
    Child<QPushButton>(dialog, "browseButton")->click();
    ClickSave(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.warnings.isEmpty());
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files),
              QStringList({"photo0-Velmo-2.jpg", "photo0-Velmo-3.jpg", "photo0-Velmo-4.jpg",
                           "photo0-Velmo.jpg"}));
    // The file that was there first still has its old bytes, though its name was next in line.
    EXPECT_EQ(Bytes(chosen + "/photo0-Velmo-2.jpg"), kept);
    // The plain name and "-3" must come from different sources. Equal bytes would mean that one
    // photo was saved twice and the other lost.
    EXPECT_NE(Bytes(chosen + "/photo0-Velmo.jpg"), Bytes(chosen + "/photo0-Velmo-3.jpg"));
}

// Saves a photo with a longer side of 800 once at each entry of the size box. Entry 0 sets no
// limit and entry 1 allows 1600, which 800 is already under, so both stay at 800; entries 2 and 3
// shrink it to 640 and 320.
TEST_F(BatchTest, EachSizeBoundsTheLongerSideAndNeverEnlarges) {
    QStringList const photos = Photos(1, folder.filePath("album"), 800);
    QList<int> const ids = Queue(photos);
    int const expected[] = {800, 800, 640, 320};
    for (int size = 0; size < 4; ++size) {
        SaveDialog dialog(nullptr, ids);
        Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);
        // The size's index goes into the file name, so that no save meets the file of the one
        // before and asks about overwriting it.
        Child<QLineEdit>(dialog, "suffixField")->setText(QString("_size%1").arg(size));
        Child<QComboBox>(dialog, "sizeBox")->setCurrentIndex(size);
        ClickSave(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(LongerSide(folder.filePath(QString("album/photo0_size%1.jpg").arg(size))),
                  expected[size])
            << size;
    }
}

TEST_F(BatchTest, CustomAsksBeforeOverwritingAndNoKeepsTheDialogOpen) {
    // The album lies in the home folder because the warning names files without that leading part:
    // "Pictures/2010/photo1-Velmo.jpg".
    QString const album = QDir::homePath() + "/Pictures/2010";
    QStringList const photos = Photos(2, album);
    QString const existing = album + "/photo1-Velmo.jpg";
    // Only the second photo's target exists. The question must still come before the first photo,
    // whose target is free, is rendered.
    QFile::copy(photos[0], existing);
    QByteArray const before = Bytes(existing);
    QList<int> const ids = Queue(photos);
    HookedSaveDialog dialog(nullptr, ids);
    auto const ends = Endings(dialog);
    int rendered = 0;
    dialog.onWillRender = [&](int) { ++rendered; };
    Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);

    prompts.answerYes = false;
    ClickSave(dialog);
    // An assertion that stops the test, since the next check reads the first entry.
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_EQ(prompts.warnings[0],
              "File Overwrite Warning | These existing files will be overwritten:\n\n"
              "Pictures/2010/photo1-Velmo.jpg\n\nDo you want to continue?");
    EXPECT_EQ(rendered, 0);
    // Answering No is not a cancel: the dialog has neither been accepted nor rejected.
    EXPECT_EQ(*ends, Ends());
    EXPECT_EQ(Bytes(existing), before);
    EXPECT_FALSE(QFileInfo::exists(album + "/photo0-Velmo.jpg"));
    EXPECT_TRUE(prompts.reports.isEmpty());
    EXPECT_TRUE(Child<QPushButton>(dialog, "saveButton")->isEnabled());
    // Asks whether the label itself is hidden; isVisible() would also be false merely because the
    // dialog is not on screen.
    EXPECT_TRUE(Child<QLabel>(dialog, "progressLabel")->isHidden());

    // The same dialog is used again. It must ask anew, which makes two warnings in all, and end
    // just once.
    prompts.answerYes = true;
    ClickSave(dialog);
    EXPECT_EQ(prompts.warnings.size(), 2);
    EXPECT_EQ(*ends, Ends({QDialog::Accepted}));
    EXPECT_NE(Bytes(existing), before);
    EXPECT_TRUE(QFileInfo::exists(album + "/photo0-Velmo.jpg"));
}

TEST_F(BatchTest, TheScopeChoosesThePhotosAndTheBarRunsOverAHundredStepsEach) {
    QStringList const photos = Photos(3, folder.filePath("album"));
    QList<int> const ids = Queue(photos);
    // Only the middle photo is handed over as selected, so rendering all three can come from
    // nothing but the choice of all pictures below.
    HookedSaveDialog dialog(nullptr, {ids[1]});
    Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);
    dialog.selectingFiles->AllPicturesButton()->setChecked(true);
    auto* const bar = Child<QProgressBar>(dialog, "progressBar");
    QList<int> values;
    // Connected before Save, so that every change of the bar's value during the batch is kept in
    // order.
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { values << value; });
    QStringList rendered;
    dialog.onWillRender = [&](int index) {
        rendered << QString::number(index);
        // The second photo is the middle of the batch. What would alter the save is locked here,
        // while Cancel has to stay usable.
        if (index == 1) {
            EXPECT_FALSE(Child<QLabel>(dialog, "progressLabel")->isHidden());
            EXPECT_FALSE(Child<QPushButton>(dialog, "saveButton")->isEnabled());
            EXPECT_FALSE(Child<QComboBox>(dialog, "presetBox")->isEnabled());
            EXPECT_TRUE(Child<QPushButton>(dialog, "cancelButton")->isEnabled());
            dialog.show();
            dialog.grab().save(velmo::test::OutputPath(QStringLiteral("save_dialog_progress.png")));
        }
    };
    ClickSave(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(rendered, QStringList({"0", "1", "2"}));
    // Three photos at a hundred steps each.
    EXPECT_EQ(bar->maximum(), 300);
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 300);
    // The bar never steps back, and the values 100 and 200 mark the ends of the first and second
    // photo.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_TRUE(values.contains(100) && values.contains(200));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(QString("album/photo%1-Velmo.jpg").arg(i))));
    }

    // The selected-pictures choice renders only the ids given.
    HookedSaveDialog selected(nullptr, {ids[1]});
    selected.selectingFiles->SelectedPicturesButton()->setChecked(true);
    Child<QRadioButton>(selected, "sameFolderButton")->setChecked(true);
    // A suffix of its own tells this dialog's file from the three "-Velmo" files that the first
    // batch left in the folder.
    Child<QLineEdit>(selected, "suffixField")->setText("_one");
    ClickSave(selected);
    EXPECT_EQ(selected.result(), QDialog::Accepted);
    EXPECT_EQ(QDir(folder.filePath("album")).entryList({"*_one.jpg"}),
              QStringList({"photo1_one.jpg"}));
}

// Two ways to have nothing to save: an empty queue, and a queue of two photos of which none is
// selected. Either way Save must leave the dialog open and usable.
TEST_F(BatchTest, NothingToRenderKeepsTheDialogOpen) {
    SaveDialog empty(nullptr, {});
    auto const emptyEnds = Endings(empty);
    ClickSave(empty);
    EXPECT_EQ(*emptyEnds, Ends());
    EXPECT_TRUE(Child<QLabel>(empty, "progressLabel")->isHidden());
    // Save normally stores the preset under this key, so its absence shows that the choices are
    // not stored when there is nothing to render.
    EXPECT_FALSE(QSettings().contains("FilterDialog/ColorFilm/Preset"));

    QList<int> const ids = Queue(Photos(2));
    SaveDialog none(nullptr, {});
    auto const noneEnds = Endings(none);
    none.selectingFiles->SelectedPicturesButton()->setChecked(true);
    ClickSave(none);
    EXPECT_EQ(*noneEnds, Ends());
    EXPECT_TRUE(Child<QPushButton>(none, "saveButton")->isEnabled());
    EXPECT_TRUE(prompts.reports.isEmpty());
    // Just the two sources are there; nothing was written beside them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(BatchTest, CancelKeepsFinishedPhotosAndLeavesTheRestUntouched) {
    QStringList const photos = Photos(3, folder.filePath("album"), 640);
    // Kept for each photo, as the preset writes over the sources and the bytes are the one sign of
    // which were replaced.
    QList<QByteArray> before;
    for (QString const& photo : photos) before << Bytes(photo);
    QList<int> const ids = Queue(photos);
    HookedSaveDialog dialog(nullptr, ids);
    auto const ends = Endings(dialog);
    ChoosePreset(dialog, 1);  // replaces the sources
    dialog.onWillRender = [&](int index) {
        // Clicked as the second photo is about to render. The first is finished by then and keeps
        // its new bytes, while the second and third must stay as they were.
        if (index == 1) Child<QPushButton>(dialog, "cancelButton")->click();
    };
    ClickSave(dialog);
    EXPECT_EQ(*ends, Ends({QDialog::Rejected}));
    EXPECT_NE(Bytes(photos[0]), before[0]);
    EXPECT_EQ(Bytes(photos[1]), before[1]);
    EXPECT_EQ(Bytes(photos[2]), before[2]);
    EXPECT_EQ(QDir(folder.filePath("album")).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(prompts.reports.isEmpty());
    EXPECT_TRUE(Child<QLabel>(dialog, "progressLabel")->isHidden());

    // Closing the window during a batch cancels it too.
    HookedSaveDialog closed(nullptr, ids);
    auto const closedEnds = Endings(closed);
    // This preset writes beside the source, so anything saved in spite of the closing would show
    // up as a "-Velmo" file.
    ChoosePreset(closed, 2);
    closed.onWillRender = [&](int index) {
        // reject() is what a QDialog calls when its window is closed. At index 0 no photo is
        // finished yet, so no file may appear.
        if (index == 0) closed.reject();
    };
    ClickSave(closed);
    EXPECT_EQ(*closedEnds, Ends({QDialog::Rejected}));
    EXPECT_TRUE(QDir(folder.filePath("album")).entryList({"*-Velmo.jpg"}).isEmpty());

    // Before Save, Cancel closes at once.
    SaveDialog idle(nullptr, ids);
    auto const idleEnds = Endings(idle);
    Child<QPushButton>(idle, "cancelButton")->click();
    EXPECT_EQ(*idleEnds, Ends({QDialog::Rejected}));
}

TEST_F(BatchTest, TheReportNamesEveryPhotoThatFailedAndSourcesSurviveAFailedWrite) {
    QString const album = folder.filePath("album");
    QStringList photos = Photos(2, album);
    QString const broken = album + "/broken.jpg";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photo");
    file.close();
    // The batch now runs photo0.jpg, broken.jpg, photo1.jpg, and the last of them is photos[2].
    photos.insert(1, broken);
    QByteArray const first = Bytes(photos[0]);
    QList<int> const ids = Queue(photos);
    HookedSaveDialog dialog(nullptr, ids);
    auto const ends = Endings(dialog);
    ChoosePreset(dialog, 0);  // replaces the sources
    // Once the first photo is read its folder goes away and a file takes its
    // name, so that its write cannot even start.
    QString const moved = folder.filePath("moved");
    bool swapped = false;
    // Moves the whole album away once the first photo has been read. That photo then fails when it
    // is written, and the other two fail when they are loaded, which gives the three lines of the
    // report. The flag keeps a further read from moving it twice.
    dialog.onRead = [&](int index) {
        if (index != 0 || swapped) return;
        swapped = QDir().rename(album, moved);
        // Without a file under the album's name, a missing target folder could simply be made
        // again and the write would succeed.
        QFile blocker(album);
        blocker.open(QIODevice::WriteOnly);
    };
    ClickSave(dialog);
    ASSERT_TRUE(swapped);
    ASSERT_EQ(prompts.reports.size(), 1);
    // Each entry of the report ends with a line break, so a plain split would yield an empty last
    // part.
    QStringList const lines = prompts.reports[0].split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << prompts.reports[0].toStdString();
    // Only the start is compared, which leaves the reason that follows open.
    EXPECT_TRUE(lines[0].startsWith("Unable to save '" + photos[0] + "'"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Unable to load '" + broken + "'")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Unable to load '" + photos[2] + "'"))
        << lines[2].toStdString();
    // The source was never touched, and nothing was left beside it.
    EXPECT_EQ(Bytes(moved + "/photo0.jpg"), first);
    // The photo, the broken file and the other photo: no half-written file was left among them.
    EXPECT_EQ(QDir(moved).entryList(QDir::Files).size(), 3);
    // The render itself succeeded, and the dialog closes as the render went.
    EXPECT_EQ(*ends, Ends({QDialog::Accepted}));
}

// Records every message box the program opens modally and closes it, the
// first saved as a picture for people to look at.
class MessageBoxes {
public:
    // A modal box holds up the code that opened it until it is closed, so the test cannot reach it
    // in sequence. The timer still fires in the box's own event loop and reads and closes it from
    // there.
    explicit MessageBoxes(QString const& picture) {
        QObject::connect(&poll, &QTimer::timeout, [this, picture] {
            // Gives null when no modal window is open or when it is not a message box; the timer
            // then tries again at its next turn.
            auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (texts.isEmpty()) box->grab().save(picture);
            texts << box->text();
            titles << box->windowTitle();
            // Comes last, once text and title are copied, because closing lets the waiting code go
            // on.
            box->close();
        });
        poll.start(10);
    }
    QStringList texts;
    QStringList titles;

private:
    // Declared after the lists and so destroyed before them: the timer cannot fire into lists that
    // are already gone.
    QTimer poll;
};

// A photo that was never shown may hold a look whose layer pictures cannot be
// drawn (given by a random look, a look file or an earlier run). Saving every
// photo says, in one box before the batch, which layer of which photo is left
// out and why; the photos are saved without those layers.
TEST_F(BatchTest, SavingTellsOnceOfEveryLayerLeftOutOfAPhoto) {
    QStringList const photos = Photos(3, folder.filePath("album"));
    QList<int> const ids = Queue(photos);
    // A sound picture in the wrong place, so it is its folder and not its content that gets it
    // left out.
    QString const privatePicture = folder.filePath("private.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(privatePicture));
    QString const user = qEnvironmentVariable("XDG_DATA_HOME") + "/Tarnwick/Velmo";
    ASSERT_TRUE(QDir().mkpath(user));
    // The opposite case: it lies in the user's data folder, but its content is no picture.
    QString const broken = user + "/Broken.png";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture");
    file.close();
    // Builds the stored text of a single layer. Its fields are parted by "*^*"; the fourth is the
    // picture's name and the eighth is 1 for a visible layer, 0 for a hidden one.
    auto const layer = [](QString const& name, bool visible = true) {
        return QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*%2*^*0*^*0")
            .arg(name)
            .arg(visible ? 1 : 0);
    };
    // One layer list to be stored in one photo's parameters under the given key.
    struct Look {
        int photo;
        int key;
        QString layers;
    };
    // Three of these must be reported: the outside picture and the missing one in the second
    // photo, and the broken one in the third. The first photo gets no line, as its layers are
    // AmberLeak.png, a hidden layer and one without a name.
    for (Look const& look :
         {Look{1, "TFly"_key, layer(privatePicture)}, Look{1, "LLly"_key, layer("Gone.png")},
          Look{2, "MEly"_key, layer(broken)}, Look{0, "TFly"_key, layer("AmberLeak.png")},
          Look{0, "LLly"_key, layer(privatePicture, false)}, Look{0, "MEly"_key, layer("")},
          Look{2, "TFly"_key, layer("Gone.png")}, Look{2, "LLly"_key, layer("Gone.png")}}) {
        // The map is read, extended and written back for each entry, since a photo occurs several
        // times and has to keep the lists it was given before.
        FilterParametersMap map = host.GetParametersMap(ids[look.photo]);
        map.map.insert(look.key, look.layers);
        host.SetParametersMap(ids[look.photo], map);
    }
    // The third photo's frame and lens effects are off: their lists draw nothing.
    FilterParametersMap map = host.GetParametersMap(ids[2]);
    // With these two off, the third photo's two "Gone.png" layers go unreported, while its broken
    // picture still is.
    map.map.insert("CBfr"_key, false);
    map.map.insert("CBln"_key, false);
    host.SetParametersMap(ids[2], map);

    SaveDialog dialog(nullptr, ids);
    Child<QRadioButton>(dialog, "sameFolderButton")->setChecked(true);
    Child<QLineEdit>(dialog, "suffixField")->setText("_saved");
    // Has to exist before Save is pressed, as the box opens during the click and would otherwise
    // wait for someone to close it.
    MessageBoxes boxes(velmo::test::OutputPath(QStringLiteral("save_layers_left_out.png")));
    ClickSave(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One title means one box for the whole batch, not one for each photo or layer.
    EXPECT_EQ(boxes.titles, QStringList({"Velmo"}));
    EXPECT_EQ(boxes.texts,
              QStringList({"These layers are left out of the photos, as their pictures cannot be "
                           "used:\n\n'" +
                           photos[1] + "': layer file [" + privatePicture +
                           "] lies outside Velmo's data folders.\n'" + photos[1] +
                           "': layer file [Gone.png] does not exist.\n'" + photos[2] +
                           "': layer file [" + broken + "] cannot be read as a picture."}));
    // A longer side above zero shows that each file was written and can be read, also for the
    // photos that lost layers.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(LongerSide(folder.filePath(QString("album/photo%1_saved.jpg").arg(i))), 0) << i;
    }
}

}  // namespace
}  // namespace save_test
