/*
 * Drives the upload dialog from the queue to the scripted service and checks what arrives there,
 * what the user is told and what stays on disk. Most tests queue photos, take a ready dialog, set
 * its fields and call Run, which presses Upload and waits for the bar to read "Done". They then
 * compare the service's log with the expected calls. The order matters: ReadyDialog empties that
 * log, so it has to come before the run being checked. Reports are read after the dialog is
 * destroyed, so that boxes raised up to that point are counted.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "FlickrFixture.h"
#include "framework/support/ModalBoxes.h"
#include "sharing/FlickrAutoTags.h"
#include "sharing/FlickrUploadCommand.h"
#include "support/OutputPath.h"

namespace flickr_test {
namespace {

// A dialog that calls the test back as each photo is about to render.
class HookedDialog : public ToFlickrDialog {
public:
    using ToFlickrDialog::ToFlickrDialog;
    // The base class does its own work first, so the hook meets the dialog in the state a real run
    // has at this point. An empty hook changes nothing.
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override {
        ToFlickrDialog::WillRenderImage(index, path, parameters);
        if (onWillRender) onWillRender(index);
    }
    std::function<void(int)> onWillRender;
};

// The run's folders below the temporary folder.
QStringList RunFolders() {
    // QDir::temp follows TMPDIR, which SetUp points at the test's own folder, so folders of other
    // processes are not counted.
    return QDir::temp().entryList({QStringLiteral("velmo-flickr-*")}, QDir::Dirs);
}

// Adds the pressing and watching of a run to the fixture. The bar is observed through its signal,
// because its texts and maxima change during the run and are gone when it ends.
class UploadRunTest : public FlickrTest {
protected:
    // Presses Upload on a ready dialog and waits for "Done"; the bar's texts
    // as they changed.
    QStringList Run(ToFlickrDialog& dialog) {
        auto* const bar = Child<QProgressBar>(dialog, "progress");
        // Shared with the slot, because the connection lives as long as the bar and may fire after
        // Run has returned.
        auto texts = std::make_shared<QStringList>();
        auto const note = [bar, texts] {
            if (texts->isEmpty() || texts->last() != bar->format()) texts->append(bar->format());
        };
        QObject::connect(bar, &QProgressBar::valueChanged, note);
        maxima.clear();
        QObject::connect(bar, &QProgressBar::valueChanged, [this, bar] {
            if (!maxima.contains(bar->maximum())) maxima << bar->maximum();
        });
        // Both slots are connected before the click, since photos can already be rendered before
        // click returns.
        Child<QPushButton>(dialog, "upload")->click();
        EXPECT_TRUE(WaitUntil([&] { return bar->format() == "Done"; }, kPatience));
        // The last text may be set without a change of value, in which case the slot has not seen
        // it; note skips it if it is already the last entry.
        note();
        // Before the run the bar's texts are not the run's.
        return texts->mid(texts->indexOf(QStringLiteral("Uploading : %p%")));
    }
    // The distinct maxima the bar had during the latest Run, in order of appearance; each Run
    // starts the list afresh.
    QList<int> maxima;
};

// Tags joined for the log: the photo's look as the service reads it.
TEST(FlickrAutoTags, OneQuotedTagPerLookStripThatIsOn) {
    // An empty look yields the bare product name with no trailing space. Then the two strips
    // switched on give their tags, while "Soft" stays out because its switch is false, even though
    // it has a name.
    FilterParametersMap look;
    EXPECT_EQ(AutomaticTagText("Velmo", look), QStringLiteral("Velmo"));
    look.map.insert("CBfi"_key, true);
    look.map.insert("PSfi"_key, "Warm");
    look.map.insert("CBln"_key, false);
    look.map.insert("PSln"_key, "Soft");
    look.map.insert("CBfr"_key, true);
    look.map.insert("PSfr"_key, "Square");
    EXPECT_EQ(AutomaticTagText("Velmo", look),
              QStringLiteral("Velmo \"Warm Film\" \"Square Frame\""));
}

// The full course of a run without errors: uploads, a new set, the group pool, then closing and
// cleaning up.
TEST_F(UploadRunTest, ThreePhotosUploadOneByOneThenFillANewSetAndTheGroupPool) {
    QList<int> const ids = Queue(Photos(3));
    FilterParametersMap look;
    look.map.insert("CBfi"_key, true);
    look.map.insert("PSfi"_key, "Warm");
    // Only the second photo has a look, so just its upload may carry the extra "Warm Film" tag.
    host.SetParametersMap(ids[1], look);
    auto dialog = ReadyDialog(ids);
    // The spaces must be trimmed, as the log below expects title=Trip2. No listed set has that
    // title, so a new one is made.
    Child<QComboBox>(*dialog, "photoset")->setEditText(QStringLiteral("  Trip2 "));
    Child<QLineEdit>(*dialog, "tags")->setText(QStringLiteral("sea"));

    QStringList const texts = Run(*dialog);
    EXPECT_EQ(texts, QStringList({"Uploading : %p%", "Organizing %p%", "Done"}));
    EXPECT_TRUE(maxima.contains(600));
    // The 6 matches the work after the uploads: three set calls and three pool calls.
    EXPECT_TRUE(maxima.contains(6));
    // Three uploads, three set calls and three pool calls make 9. The wait allows for calls that
    // are logged after the bar already reads "Done".
    ASSERT_TRUE(WaitUntil([&] { return service.calls.size() == 9; }, kPatience));
    EXPECT_EQ(service.calls.mid(0, 3),
              QStringList({"upload photo0.jpg tags=sea Velmo",
                           "upload photo1.jpg tags=sea Velmo \"Warm Film\"",
                           "upload photo2.jpg tags=sea Velmo"}));
    // Set and pool calls are compared separately, so the test fixes the order within each kind but
    // not how the two kinds interleave.
    QStringList sets, pools;
    for (QString const& call : service.calls.mid(3)) {
        (call.startsWith("flickr.photosets") ? sets : pools) << call;
    }
    // The set is created with p1 as its primary photo, so only p2 and p3 are added afterwards,
    // under the id the service gave back.
    EXPECT_EQ(sets, QStringList({"flickr.photosets.create primary_photo_id=p1 title=Trip2",
                                 "flickr.photosets.addPhoto photo_id=p2 photoset_id=set9",
                                 "flickr.photosets.addPhoto photo_id=p3 photoset_id=set9"}));
    // The pool box was left as the dialog set it, so this also shows that adding to the pool is on
    // by default.
    EXPECT_EQ(pools,
              QStringList({"flickr.groups.pools.add group_id=" + kGroupId + " photo_id=p1",
                           "flickr.groups.pools.add group_id=" + kGroupId + " photo_id=p2",
                           "flickr.groups.pools.add group_id=" + kGroupId + " photo_id=p3"}));
    // A JPEG file begins with the bytes FF D8, so this shows that encoded photos arrived.
    for (QByteArray const& bytes : service.uploadedBytes) EXPECT_TRUE(bytes.startsWith("\xff\xd8"));
    EXPECT_EQ(Child<QPushButton>(*dialog, "cancel")->text(), QStringLiteral("Close"));
    EXPECT_FALSE(Child<QLabel>(*dialog, "completionLink")->isHidden());
    dialog->show();
    dialog->grab().save(velmo::test::OutputPath(QStringLiteral("flickr_dialog_done.png")));

    // Close accepts; the run's folder leaves with the dialog.
    QStringList const folders = RunFolders();
    // The folder itself is still there while the dialog exists; its files and its removal are
    // checked further on.
    EXPECT_EQ(folders.size(), 1);
    Child<QPushButton>(*dialog, "cancel")->click();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // Every uploaded file is gone already, from the photos' own folders too.
    QDirIterator left(QDir::temp().filePath(folders.value(0)), QDir::Files,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
    dialog.reset();
    EXPECT_TRUE(RunFolders().isEmpty());
    EXPECT_TRUE(prompts.boxes.isEmpty()) << prompts.boxes.join("\n").toStdString();
}

// The title decides between filling and creating, and the match is case-sensitive: "Trip" is the
// listed set s2, while "trip" leads to a new set. An empty title means no set at all.
TEST_F(UploadRunTest, AnExistingSetIsFilledAndWithoutSetOrPoolTheRunEndsAtTheLastUpload) {
    // The after list holds the calls expected once the two uploads are done.
    struct Case {
        char const* photoset;
        bool pool;
        QStringList after;
    } const cases[] = {
        {"Trip",
         false,
         {"flickr.photosets.addPhoto photo_id=p1 photoset_id=s2",
          "flickr.photosets.addPhoto photo_id=p2 photoset_id=s2"}},
        {"trip",
         false,
         {"flickr.photosets.create primary_photo_id=p1 title=trip",
          "flickr.photosets.addPhoto photo_id=p2 photoset_id=set9"}},
        {"", false, {}},
    };
    QList<int> const ids = Queue(Photos(2));
    for (Case const& c : cases) {
        // The same ids serve each case, as ReadyDialog empties the log and starts the photo ids
        // again from p1.
        auto const dialog = ReadyDialog(ids);
        Child<QComboBox>(*dialog, "photoset")->setEditText(c.photoset);
        Child<QCheckBox>(*dialog, "groupPool")->setChecked(c.pool);
        Run(*dialog);
        // The 2 stands for the uploads, so the cases wait for 4, 4 and 2 calls.
        ASSERT_TRUE(
            WaitUntil([&] { return service.calls.size() == 2 + c.after.size(); }, kPatience))
            << c.photoset;
        EXPECT_EQ(service.calls.mid(2), c.after) << c.photoset;
    }
}

// Mixes two kinds of failure, a file that cannot be loaded and a photo the service refuses, with
// two good photos of the same name.
TEST_F(UploadRunTest, FailedPhotosAreReportedAndNeverUploadedAndSameNamesStayApart) {
    QStringList photos = Photos(2);
    photos << Photos(1, folder.filePath("other"));  // a second photo0.jpg
    QString const broken = folder.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photo");
    file.close();
    // The queue is now photo0, broken, photo1 and the other photo0, so good photos stand before
    // and after both failures.
    photos.insert(1, broken);
    service.uploadReplies.insert("photo1.jpg", Fail(5, "Filetype was not recognised"));
    QList<int> const ids = Queue(photos);
    auto dialog = ReadyDialog(ids);
    Child<QComboBox>(*dialog, "photoset")->setEditText("");
    // With automatic tags off and none typed, the log shows an empty "tags=".
    Child<QCheckBox>(*dialog, "autoTags")->setChecked(false);

    Run(*dialog);
    // The broken file leaves no trace here. The refused photo1 was sent but got no id, so the
    // second photo0 is p2, and the pool receives p1 and p2.
    EXPECT_EQ(service.calls,
              QStringList(
                  {"upload photo0.jpg tags=", "upload photo1.jpg tags=", "upload photo0.jpg tags=",
                   "flickr.groups.pools.add group_id=" + kGroupId + " photo_id=p1",
                   "flickr.groups.pools.add group_id=" + kGroupId + " photo_id=p2"}));
    ASSERT_EQ(service.uploadedBytes.size(), 3);
    // The photos have different hues, so equal bytes would mean that one file had taken the
    // other's place under their common name.
    EXPECT_NE(service.uploadedBytes[0], service.uploadedBytes[2]);

    dialog.reset();
    // Both failures share a single box.
    ASSERT_EQ(prompts.boxes.size(), 1);
    QString const report = prompts.boxes[0];
    EXPECT_TRUE(report.startsWith(QStringLiteral("Velmo: Upload Errors | ")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(
        QStringLiteral("Failed to upload photo photo1.jpg. Filetype was not recognised\n")))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Unable to load '" + broken + "'")) << report.toStdString();
}

// Uploads the service fails are reported by its status, and the report and
// the log hold no token.
TEST_F(UploadRunTest, FailedUploadsAreReportedByTheirStatusWithoutTheToken) {
    QList<int> const ids = Queue(Photos(1));
    for (int const status : {500, 403}) {
        prompts.boxes.clear();
        // Only the status changes: the body is still a success with a photo id, so the dialog has
        // to go by the status. Other methods keep answering 200.
        service.statuses.insert("upload", status);
        // Starts before the dialog, so messages from the token check are searched as well.
        LogCapture log;
        auto dialog = ReadyDialog(ids);
        Child<QComboBox>(*dialog, "photoset")->setEditText("");
        Run(*dialog);
        dialog.reset();
        ASSERT_EQ(prompts.boxes.size(), 1) << status;
        EXPECT_TRUE(prompts.boxes[0].contains(
            QStringLiteral("Failed to upload photo photo0.jpg. The service answered with HTTP "
                           "status %1")
                .arg(status)))
            << prompts.boxes[0].toStdString();
        // TOKEN1 is the token StoreToken puts in the store and the scripted replies return.
        for (QString const& shown : prompts.boxes + log.messages) {
            EXPECT_FALSE(shown.contains("TOKEN1")) << shown.toStdString();
        }
    }
}

// Cancel, Escape and the close box all stop the batch at the photo in hand.
TEST_F(UploadRunTest, CancellingStopsTheBatchAndClosesRejected) {
    QList<int> const ids = Queue(Photos(3));
    // Way 0 clicks the Cancel button, way 1 closes the window.
    for (int way = 0; way < 2; ++way) {
        service.calls.clear();
        StoreToken();
        // ReadyDialog builds a plain ToFlickrDialog, so the steps needed here, storing the token
        // and waiting for Upload, are done by hand.
        HookedDialog dialog(nullptr, ids);
        ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(dialog, "upload")->isEnabled(); },
                              kPatience));
        // QDialog turns a close into a reject only while it is visible, so the second way depends
        // on this.
        dialog.show();
        dialog.onWillRender = [&](int index) {
            // Index 1 is the second of three photos, so the batch is stopped with one photo behind
            // it and one still to come.
            if (index != 1) return;
            if (way == 0) {
                Child<QPushButton>(dialog, "cancel")->click();
            } else {
                dialog.close();
            }
        };
        Child<QPushButton>(dialog, "upload")->click();
        // Read right after the click, so the batch must have stopped by the time click returns.
        EXPECT_EQ(dialog.result(), int(QDialog::Rejected)) << way;
        EXPECT_TRUE(dialog.isHidden());
        // Lets pending events run, so that an upload already on its way would show up in the log.
        QCoreApplication::processEvents();
        // Neither the photo in hand nor the next one is uploaded.
        EXPECT_TRUE(service.calls.filter(QRegularExpression("photo[12]")).isEmpty()) << way;
    }
    // Both dialogs were local to the loop and are gone, and a cancelled run must leave no folder
    // behind either.
    EXPECT_TRUE(RunFolders().isEmpty());
}

// An upload renders on the save's road: a layer of a photo's look whose
// picture cannot be drawn is named before the run, in one box, and the photo
// goes up without it.
TEST_F(UploadRunTest, ALayerLeftOutOfAPhotoIsNamedBeforeTheUpload) {
    QList<int> const ids = Queue(Photos(2));
    // The layer is added to the photo's present look, so its other settings stay as they are.
    FilterParametersMap look = host.GetParametersMap(ids[1]);
    look.map.insert("TFly"_key, "1*^*0*^*0*^*/etc/passwd*^*0*^*0*^*1*^*1*^*0*^*0");
    host.SetParametersMap(ids[1], look);
    auto dialog = ReadyDialog(ids);
    framework_test::ShownBox shown;
    // Set up before Run, because the box appears while the run is starting.
    framework_test::NoteNextMessageBox(
        shown, velmo::test::OutputPath(QStringLiteral("flickr_layers_left_out.png")));
    Run(*dialog);
    // Only the second photo has the layer, so the whole text is compared to make sure the first
    // one is not named.
    EXPECT_EQ(shown.text,
              "These layers are left out of the photos, as their pictures cannot be "
              "used:\n\n'" +
                  host.GetSourceImageAttributes(ids[1]).path +
                  "': layer file [/etc/passwd] lies outside Velmo's data folders.");
    EXPECT_EQ(shown.title, "Velmo");
    // Leaving out a layer must not cost the photo its upload.
    ASSERT_TRUE(WaitUntil([&] { return service.uploadedBytes.size() == 2; }, kPatience));
}

// The window's changes count as saved only when every queued photo reached
// the service: not after an accepted dialog that uploaded nothing, nor after
// a run whose uploads all failed; but also when a finished run's dialog is
// closed by its window rather than by its Close button.
TEST_F(UploadRunTest, TheFlickrButtonClearsChangesOnlyForPhotosTheServiceTook) {
    bool upload = false;
    bool closedByWindow = false;
    int runs = 0;
    // Plays the user's part for the dialog RunFlickrUpload opens. The flags are captured by
    // reference, so the cases below steer it without installing a new function.
    prompts.runDialog = [&](QDialog& shown) {
        ++runs;
        if (upload) {
            auto& dialog = static_cast<ToFlickrDialog&>(shown);
            auto* const button = Child<QPushButton>(dialog, "upload");
            EXPECT_TRUE(WaitUntil([&] { return button->isEnabled(); }, kPatience));
            Run(dialog);
        }
        // Returning Accepted alone stands for the Close button; the other way rejects the dialog
        // as a closed window would.
        if (!closedByWindow) return int(QDialog::Accepted);
        shown.reject();
        return int(QDialog::Rejected);
    };
    StoreToken();
    // With nothing to upload the answer is false and no dialog is opened.
    EXPECT_FALSE(RunFlickrUpload(nullptr, {}));
    EXPECT_EQ(runs, 0);
    QList<int> const ids = Queue(Photos(3));
    QSettings().setValue("Flickr/Photoset", QString());
    // The saved field is the expected result. With processSelection on, one selected photo of
    // three leaves the queue incomplete, so the result is false, while three selected give true.
    // With it off, the whole queue goes up even if one photo is selected, so the result is true.
    struct Case {
        bool upload;
        bool refused;
        bool processSelection;
        int selected;
        bool closedByWindow;
        bool saved;
    } const cases[] = {{false, false, false, 3, false, false}, {true, true, false, 1, false, false},
                       {true, false, true, 1, false, false},   {true, false, true, 3, false, true},
                       {true, false, false, 1, false, true},   {true, false, false, 1, true, true},
                       {false, false, false, 3, true, false}};
    for (Case const& c : cases) {
        upload = c.upload;
        closedByWindow = c.closedByWindow;
        // Cleared for each case, or the refusals of the second case would reach the later ones.
        service.uploadReplies.clear();
        for (QString const name : {"photo0.jpg", "photo1.jpg", "photo2.jpg"}) {
            if (c.refused) service.uploadReplies.insert(name, Fail(5, "Filetype not recognised"));
        }
        QSettings().setValue("Flickr/Process Selection", c.processSelection);
        EXPECT_EQ(RunFlickrUpload(nullptr, ids.mid(0, c.selected)), c.saved)
            << c.upload << c.refused << c.selected << c.closedByWindow;
        prompts.boxes.clear();
    }
    // One dialog for each of the seven cases; the call with an empty list added none.
    EXPECT_EQ(runs, 7);
}

}  // namespace
}  // namespace flickr_test
