/*
 * Checks how names given to the program, as arguments or through a file-open event, become a list
 * of photos. PhotoIntake sorts each name into photos or refused ones, folders are searched with
 * AddImagesInFolder, and the application's event handler queues the result in the main window.
 * With a dialog open, the queue passes to the host once events are processed.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "AppFixture.h"
#include "app/MainWindow.h"
#include "app/StandaloneHostApplication.h"
#include "host/PhotoIntake.h"
#include "platform/PhotoArguments.h"

namespace {

class PhotoArgumentsTest : public testing::Test {
protected:
    // Makes an empty file together with the folders above it, and returns its absolute path, the
    // form in which the folder search lists photos.
    QString Touch(QString const& relative) {
        QString const path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(path).absoluteFilePath();
    }
    QTemporaryDir dir;
};

// JPEG names are taken as typed, whether the files exist or not; anything
// else named is told of.
TEST_F(PhotoArgumentsTest, ArgumentsNameJpegFilesAsTypedAndFoldersByTheirPhotos) {
    PhotoIntake intake;
    for (char const* argument : {"a.JPG", "b.Jpeg", "c.png", "d"}) intake.TakeNamed(argument);
    EXPECT_EQ(intake.photos, QStringList({"a.JPG", "b.Jpeg"}));
    EXPECT_EQ(intake.refused, QStringList({"'c.png': there is no such file or folder.",
                                           "'d': there is no such file or folder."}));

    QString const x = Touch("album/x.jpg");
    QString const y = Touch("album/sub/y.JPEG");
    // A file of another kind inside a folder is passed over silently. Only a name given directly
    // is refused with a message.
    Touch("album/z.tif");
    PhotoIntake album;
    album.TakeNamed(dir.filePath("album"));
    EXPECT_EQ(album.photos, QStringList({x, y}));
    EXPECT_TRUE(album.refused.isEmpty());
}

// Names are ordered without regard to case: a.jpeg, B.jpg, c.JPG, where plain character order
// would put B first. The photo in subfolder "a" comes last, and what the list held before stays in
// front.
TEST_F(PhotoArgumentsTest, FolderPhotosComeByNameBeforeThoseOfSubfolders) {
    QString const deep = Touch("top/a/deep.jpg");
    QString const b = Touch("top/B.jpg");
    QString const a = Touch("top/a.jpeg");
    QString const c = Touch("top/c.JPG");
    QStringList list{"kept"};
    AddImagesInFolder(list, dir.filePath("top"));
    EXPECT_EQ(list, QStringList({"kept", a, b, c, deep}));
}

TEST_F(PhotoArgumentsTest, LinksBackToAnAncestorAreScannedOnce) {
    QString const top = Touch("top/one.jpg");
    QString const inner = Touch("top/sub/two.jpg");
    // Two kinds of repeat: "loop" leads back to the folder being searched and would never end if
    // followed, while "again" is a second way to a folder that is also reached directly.
    ASSERT_TRUE(QFile::link(dir.filePath("top"), dir.filePath("top/sub/loop")));
    ASSERT_TRUE(QFile::link(dir.filePath("top/sub"), dir.filePath("top/again")));
    QStringList list;
    AddImagesInFolder(list, dir.filePath("top"));
    EXPECT_EQ(list.size(), 2);
    EXPECT_TRUE(list.contains(top));
    // Looked up by file name, because the photo may be listed by either of its two paths.
    EXPECT_EQ(list.filter("two.jpg").size(), 1);
}

TEST_F(PhotoArgumentsTest, FileOpenEventQueuesPhotosAndHandsThemOver) {
    auto& app = *static_cast<StandaloneHostApplication*>(QCoreApplication::instance());
    StandaloneHostAdapter host;
    MainWindow window(&host);
    QString const photo = Touch("drop/p.jpg");
    Touch("drop/notes.txt");
    // The application keeps a plain pointer to a local window, so it is reset below before the
    // window is destroyed.
    app.mainWindow = &window;
    QObject dialog;
    // Any object will do as the open dialog here; its presence is what lets the photos go on to
    // the host.
    host.filterDialog = &dialog;
    QFileOpenEvent event(dir.filePath("drop"));
    EXPECT_TRUE(QCoreApplication::sendEvent(&app, &event));
    QFileOpenEvent empty(dir.filePath("nothing.png"));
    // The event counts as handled even when its file is not taken.
    EXPECT_TRUE(QCoreApplication::sendEvent(&app, &empty));
    app.mainWindow = nullptr;
    // The photos are only queued so far. The hand-over and the message wait for the event loop,
    // which runs further down.
    EXPECT_EQ(window.GetFileNames(), QStringList{photo});
    EXPECT_TRUE(window.findChild<QPushButton*>()->isHidden());
    // The photos reach the dialog, and the file not taken is told of once.
    app_test::BoxCloser boxes;
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.GetFileNames().isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{RefusedFilesText({"'" + dir.filePath("nothing.png") +
                                                         "': there is no such file or folder."})});
    ASSERT_EQ(host.NumberOfFiles(), 1);
    EXPECT_EQ(host.GetSourceImageAttributes(host.GetAllIDs().first()).path, photo);
    host.filterDialog = nullptr;
}

}  // namespace
