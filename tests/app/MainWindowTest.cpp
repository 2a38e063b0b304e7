/*
 * Drives the main window through whole filter runs without a user, and checks its cancelling,
 * dropping and idle state. A scripted dialog takes the place of the real one and ends as the test
 * asks, while a BoxCloser collects the texts of the message boxes that come up. A run test queues
 * its photos, registers the scripted run, then waits in an event loop until the window's state
 * machine finishes, and only then reads labels, boxes and files. The dialog script and the dialog
 * factory are global, so they have to be cleared after each run.
 */
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "AppFixture.h"
#include "app/ProductMainWindow.h"
#include "framework/ParameterKey.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OutputPath.h"

namespace app_test {
namespace {

// Holds one host and one window tied to each other for a single run. A test that needs several
// runs calls TearDown and SetUp itself between them.
class FilterRunTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::unique_ptr<MainWindow>(CreateMainWindow(&host));
        // The host gets a plain pointer; the window stays owned by the fixture, and TearDown has
        // to clear this pointer before the window goes.
        host.hostWindow = window.get();
        // Connected as soon as the window exists, so that an end reached before RunToEnd starts
        // its loop is still noted.
        QObject::connect(&window->StateMachine(), &QStateMachine::finished,
                         [this] { finished = true; });
    }
    // The order matters. The script goes first, since it may refer to locals of a test that has
    // ended; the host then lets go of the window before the window is destroyed, and the host's
    // images are dropped last, when no window uses them.
    void TearDown() override {
        ScriptedDialog::onOpen = nullptr;
        GeneralFilter::RegisterFilterDialogFactory(nullptr);
        host.hostWindow = nullptr;
        window.reset();
        host.DestroyImagePyramid();
    }
    // Runs the event loop until the machine ends the run, as the program does.
    void RunToEnd() {
        QEventLoop loop;
        QObject::connect(&window->StateMachine(), &QStateMachine::finished, &loop,
                         &QEventLoop::quit);
        // Keeps a run that never ends from hanging the tests. After 30 seconds the loop stops with
        // finished still false, and the test's own check reports it.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        window->setVisible(true);
        // A quit sent before exec has no effect, so entering the loop after the machine has ended
        // would wait for the whole 30 seconds.
        if (!finished) loop.exec();
    }

    // Declared before the window, which is built on it, and therefore destroyed after it.
    StandaloneHostAdapter host;
    std::unique_ptr<MainWindow> window;
    bool finished = false;
};

// Each dialog result gets a fresh window. Accept and Reject end without a box, while Fail and
// OutOfMemory both give the same single message.
TEST_F(FilterRunTest, EveryDialogResultEndsTheRunAndOnlyFailuresSayTheOperationFailed) {
    struct Case {
        DialogEnd end;
        bool failureBox;
    };
    for (Case const c : {Case{DialogEnd::Accept, false}, Case{DialogEnd::Reject, false},
                         Case{DialogEnd::Fail, true}, Case{DialogEnd::OutOfMemory, true}}) {
        SCOPED_TRACE(static_cast<int>(c.end));
        // Undoes the SetUp that came before, which in the first pass is the one the framework ran.
        TearDown();
        finished = false;
        SetUp();
        // Has to follow TearDown, which takes the dialog factory away.
        RegisterScriptedRun(c.end);
        BoxCloser closer;
        // Starts as true so that a box that never opens fails the check below. When a box does
        // open, the value tells whether the run was already over at that moment; the message has
        // to come while the machine still runs.
        bool endedBeforeBox = true;
        closer.onBox = [&] { endedBeforeBox = finished || !window->StateMachine().isRunning(); };
        RunToEnd();
        EXPECT_TRUE(finished);
        EXPECT_EQ(closer.texts,
                  c.failureBox ? QStringList{"The operation failed."} : QStringList{});
        if (c.failureBox) {
            EXPECT_FALSE(endedBeforeBox);
        }
    }
}

TEST(MainWindowRunTest, NoLiveFilterObjectReportsAGeneralError) {
    StandaloneHostAdapter host;
    // The plain window starts nothing by itself.
    MainWindow window(&host);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&window.StateMachine(), &QStateMachine::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    BoxCloser closer;
    // Queued, so that the launch happens inside the loop. An end reached before exec would send
    // its quit to a loop that is not running yet.
    QTimer::singleShot(0, &window, [&] { window.launchFilter(5); });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(finished);
    // Stops the test here if there is no box, because the next line reads the first text.
    ASSERT_EQ(closer.texts.size(), 1);
    EXPECT_TRUE(closer.texts[0].startsWith("General error processing image.  Reinstalling"));
}

// Follows two photos from the queue through the dialog to the rendered files. The run writes over
// the photos it is given, so it works on copies in a temporary folder.
TEST_F(FilterRunTest, QueuedPhotosReachTheDialogInOneHandOverAndAreRenderedOnAccept) {
    QTemporaryDir dir;
    QStringList const photos = CopiedPhotos(2, dir.path());
    ASSERT_EQ(photos.size(), 2) << "mate-backgrounds is not installed";
    // The bytes from before the run, kept to show at the end that the photo itself was rewritten.
    QByteArray const before = [&] {
        QFile file(photos[0]);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    for (QString const& photo : photos) window->fileAdded(photo);
    window->AddedFilesFromCommandLine();
    RegisterScriptedRun(DialogEnd::Accept);
    QList<int> handOvers;
    // Notes the size of each hand-over and not just the total: one signal with both photos gives
    // {2}, two signals with one photo each would give {1, 1}.
    QObject::connect(&host, &StandaloneHostAdapter::FilesAdded,
                     [&](QList<int> ids) { handOvers << static_cast<int>(ids.size()); });
    // Stays false if the dialog never opens, so the later check also proves that it did. Once it
    // opens, a single Run button still showing turns it back to false.
    bool runButtonsHidden = false;
    ScriptedDialog::onOpen = [&](ScriptedDialog&) {
        runButtonsHidden = true;
        for (QPushButton* const button : window->findChildren<QPushButton*>()) {
            if (button->text().startsWith("Run")) runButtonsHidden &= button->isHidden();
        }
    };
    BoxCloser closer;
    RunToEnd();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(closer.texts.isEmpty()) << closer.texts.join('\n').toStdString();
    EXPECT_EQ(handOvers, QList<int>{2});
    EXPECT_TRUE(runButtonsHidden);
    EXPECT_EQ(window->findChild<QListWidget*>()->count(), 2);
    // The queue is empty after the hand-over, though the list widget still shows both rows.
    EXPECT_TRUE(window->GetFileNames().isEmpty());
    EXPECT_EQ(window->FileCountLabel()->text(), "2 of 2 files processed");
    EXPECT_EQ(window->ImageLabel()->text(), "100% complete processing photo1.jpg");
    QFile after(photos[0]);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_NE(after.readAll(), before);
    window->grab().save(velmo::test::OutputPath("app_main_window_after_render.png"));
}

TEST_F(FilterRunTest, LayersLeftOutOfThePhotosAreNamedBeforeTheyAreWrittenOver) {
    QTemporaryDir dir;
    QStringList const photos = CopiedPhotos(2, dir.path());
    ASSERT_EQ(photos.size(), 2) << "mate-backgrounds is not installed";
    for (QString const& photo : photos) window->fileAdded(photo);
    window->AddedFilesFromCommandLine();
    RegisterScriptedRun(DialogEnd::Accept);
    // The second photo was never shown: its look names a picture that is gone.
    ScriptedDialog::onOpen = [&](ScriptedDialog&) {
        // Changes the look of the last photo only, so the warning has to name that one and leave
        // the first out.
        int const unseen = host.GetAllIDs().last();
        FilterParametersMap look = host.GetParametersMap(unseen);
        // The value is a row of fields divided by *^*. The fourth is the picture's file name,
        // which comes back in the box text below.
        look.map.insert("TFly"_key, QStringLiteral("1*^*0*^*0*^*Gone.png*^*0*^*0*^*1*^*1*^*0*^*0"));
        host.SetParametersMap(unseen, look);
    };
    BoxCloser closer(QStringLiteral("app_layers_left_out.png"));
    RunToEnd();
    EXPECT_TRUE(finished);
    EXPECT_EQ(closer.texts,
              QStringList{"These layers are left out of the photos, as their pictures cannot be "
                          "used:\n\n'" +
                          photos[1] + "': layer file [Gone.png] does not exist."});
    // The layer that cannot be used does not stop the run; both photos are still rendered.
    EXPECT_EQ(window->FileCountLabel()->text(), "2 of 2 files processed");
}

TEST_F(FilterRunTest, CancellingAsksOnlyWhenSeveralPhotosAreRendered) {
    BoxCloser closer;
    // This window has no photos in work, so the request is taken at once and no question is asked.
    window->cancelRender();
    EXPECT_TRUE(window->CancelRequested());
    EXPECT_TRUE(closer.texts.isEmpty());

    MainWindow several(&host);
    // The range of the count bar stands in for a run of three photos; nothing is rendered here.
    several.FileCountBar()->setRange(0, 3);
    BoxCloser asking("app_main_window_cancel_question.png");
    several.cancelRender();
    EXPECT_EQ(asking.texts, QStringList{"Are you sure you want to cancel?"});
    // Closing the question counts as a no, so the run would go on.
    EXPECT_FALSE(several.CancelRequested());
}

TEST(MainWindowDropTest, OnlyExistingLocalFilesAreQueuedAndTheDropIsAccepted) {
    QTemporaryDir dir;
    QString const photo = dir.filePath("p.jpg");
    QFile(photo).open(QIODevice::WriteOnly);
    // Makes the protected dropEvent and the window's constructors usable from the test.
    struct DropWindow : MainWindow {
        using MainWindow::dropEvent;
        using MainWindow::MainWindow;
    } window(nullptr);
    QMimeData data;
    // One existing file, one folder and one web address; only the first may be queued.
    data.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(dir.path()),
                  QUrl("https://example.org/q.jpg")});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out ignored, so that its accepted state below can only come from dropEvent.
    drop.ignore();
    window.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window.GetFileNames(), QStringList{photo});
}

TEST(MainWindowIdleTest, IdleStateShowsAddFilesAndRunButtonsButNoProgress) {
    StandaloneHostAdapter host;
    std::unique_ptr<MainWindow> window(CreateMainWindow(&host));
    window->fileAdded("/photos/a.jpg");
    // Only the machine's start, not the automatic run queued behind it.
    QCoreApplication::sendPostedEvents(const_cast<QStateMachine*>(&window->StateMachine()),
                                       QEvent::MetaCall);
    ASSERT_TRUE(window->StateMachine().isRunning());
    window->grab().save(velmo::test::OutputPath("app_product_main_window_idle.png"));
    QStringList visibleButtons;
    for (QPushButton* const button : window->findChildren<QPushButton*>()) {
        // The window is never shown, so isVisible would be false for every button. isHidden tells
        // which ones the window itself has hidden.
        if (!button->isHidden()) visibleButtons << button->text();
    }
    EXPECT_EQ(visibleButtons, QStringList({"Add Files...", "Run Velmo", "Run Color Film"}));
    EXPECT_TRUE(window->FileCountBar()->isHidden());
    EXPECT_TRUE(window->ImageBar()->isHidden());
}

}  // namespace
}  // namespace app_test
