/*
 * Renders small batches through a live host and main window with a delegate that saves to disk,
 * then checks both the files written and what the window shows. The fixture ties host, window and
 * one inverting filter together, and turns paths into the ids the batch call takes. One test
 * follows two readable photos to the end; the other feeds a single file that is no photo and has
 * to answer the modal dialog this raises.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include "AppFixture.h"
#include "app/MainWindow.h"
#include "app/StandaloneRenderAndSaveToDiskDelegate.h"
#include "host/ImageIO.h"
#include "host/StandaloneHostAdapter.h"
#include "support/OutputPath.h"

namespace app_test {
namespace {

constexpr int kInvertKind = 96;

// A live filter object over the host, whose batch renders with the inverting filter.
class DelegateTest : public testing::Test {
protected:
    // The filter kind is registered before a filter of that kind is asked for. A failed ASSERT
    // here skips the test body, but TearDown still runs.
    void SetUp() override {
        GeneralFilter::RegisterFilterKind(
            kInvertKind, [] { return std::make_shared<framework_test::InvertFilter>(); });
        live = CreateGeneralFilter(&host, kInvertKind);
        ASSERT_NE(live, nullptr);
        host.hostWindow = &window;
        // The window's machine enters its idle state before the batch.
        QCoreApplication::processEvents();
        ASSERT_TRUE(sources.isValid() && targets.isValid());
    }
    // The host outlives the window, because members are destroyed in reverse order, so its pointer
    // to the window is cleared here while both still exist.
    void TearDown() override {
        DeleteGeneralFilter(live);
        host.hostWindow = nullptr;
        host.DestroyImagePyramid();
    }
    // Relies on FilesAdded being emitted before addFiles returns; without a signal the list stays
    // empty, and a second signal would replace the first. The lambda writes to a local variable,
    // so it must be disconnected before the method ends.
    QList<int> Queue(QStringList const& paths) {
        QList<int> ids;
        auto const connection = QObject::connect(&host, &StandaloneHostAdapter::FilesAdded,
                                                 [&ids](QList<int> added) { ids = added; });
        host.addFiles(paths);
        QObject::disconnect(connection);
        return ids;
    }

    StandaloneHostAdapter host;
    MainWindow window{&host};
    IGeneralFilter* live = nullptr;
    QTemporaryDir sources;
    QTemporaryDir targets;
};

TEST_F(DelegateTest, SavesEveryPhotoAndShowsTheProgressInTheWindow) {
    QStringList const photos = CopiedPhotos(2, sources.path());
    ASSERT_EQ(photos.size(), 2) << "mate-backgrounds is not installed";
    StandaloneRenderAndSaveToDiskDelegate delegate(&window, &host, targets.path(), "_film");
    QList<int> counts;
    // The signal comes only on a change of value, so the leading 0 expected below shows that the
    // bar did not already stand at 0 when the batch began.
    QObject::connect(window.FileCountBar(), &QProgressBar::valueChanged,
                     [&](int value) { counts << value; });
    EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, Queue(photos)), 0);
    for (char const* name : {"photo0_film.jpg", "photo1_film.jpg"}) {
        ImageIO io;
        QString const target = targets.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QFileInfo::exists(target)) << name;
        EXPECT_NO_THROW(io.ReadImage(target)) << name;
    }
    EXPECT_EQ(window.FileCountBar()->maximum(), 2);
    EXPECT_FALSE(window.FileCountBar()->isHidden());
    EXPECT_EQ(counts, QList<int>({0, 1, 2}));
    EXPECT_EQ(window.FileCountLabel()->text(), "2 of 2 files processed");
    EXPECT_EQ(window.CurrentFileName(), "photo1.jpg");
    EXPECT_EQ(window.ImageLabel()->text(), "100% complete processing photo1.jpg");
    EXPECT_EQ(window.ImageBar()->value(), window.ImageBar()->maximum());
    window.grab().save(velmo::test::OutputPath("app_main_window_batch_progress.png"));
}

TEST_F(DelegateTest, OnePhotoHidesTheCountAndMessagesOpenTheErrorDialog) {
    QString const broken = sources.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photo");
    file.close();
    StandaloneRenderAndSaveToDiskDelegate delegate(&window, &host, targets.path(), "_film");
    QString shown;
    QTimer poll;
    // The dialog is modal and holds up the batch call until it is closed. The timer still fires in
    // the dialog's own event loop, reads the text first and then accepts it, which lets the batch
    // go on.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            if (auto* const text = dialog->findChild<QTextEdit*>()) shown = text->toPlainText();
            dialog->grab().save(velmo::test::OutputPath("app_batch_error_dialog.png"));
            dialog->accept();
        }
    });
    poll.start(10);
    host.RenderAllImagesWithDelegate(&delegate, Queue({broken}));
    EXPECT_TRUE(window.FileCountBar()->isHidden());
    EXPECT_TRUE(window.FileCountLabel()->isHidden());
    EXPECT_TRUE(shown.contains("broken.jpg")) << shown.toStdString();
    // A file that fails still counts as processed, so the label reaches 100%.
    EXPECT_EQ(window.ImageLabel()->text(), "100% complete processing broken.jpg");
}

}  // namespace
}  // namespace app_test
