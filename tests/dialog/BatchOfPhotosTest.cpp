// The batch of photos on the program's own host with three real photos:
// placeholders, thumbnails rendered on idle ticks, edits reaching the selected
// photos, the mends for failed renders, and Apply All rendering every photo.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "DialogTestKit.h"
#include "dialog/BatchThumbnails.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "dialog/ThumbnailRenders.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/support/HeldFilter.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "preview/Preview.h"
#include "settings/SettingsTreeWidget.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace dialog_test {
namespace {

QStringList const kPhotos{QStringLiteral("Aqua.jpg"), QStringLiteral("GreenMeadow.jpg"),
                          QStringLiteral("FreshFlower.jpg")};

// A filter whose render always runs out of memory.
class StarvedFilter : public framework_test::MinimalFilter {
public:
    StarvedFilter() { starved.stages.push_back(std::make_shared<Stage>(&starved)); }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return starved; }

private:
    struct Task : RenderStageTask<unsigned char> {
        using RenderStageTask::RenderStageTask;
        void Process() override { throw std::bad_alloc(); }
    };
    struct Stage : RenderStage<unsigned char> {
        using RenderStage::RenderStage;
        std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
            int, RenderParameters<unsigned char>* parameters) override {
            return {std::make_shared<Task>(this, parameters)};
        }
    };
    RenderPipeline<unsigned char> starved{this};
};

// The dialog with its batch parts in reach.
class BatchDialog : public FilterDialog {
public:
    using FilterDialog::batchFilter;
    using FilterDialog::batchRenders;
    using FilterDialog::batchStrip;
    using FilterDialog::factoryTree;
    using FilterDialog::FilterDialog;
    using FilterDialog::okButton;
    using FilterDialog::ThumbnailWorkPending;
};

class BatchOfPhotos : public DialogTest {
protected:
    BatchOfPhotos() {
        scope->live->host = &standalone;
        // Real photos, scaled small so the test stays quick.
        for (QString const& name : kPhotos) {
            QImage const photo(QStringLiteral("/usr/share/backgrounds/mate/nature/") + name);
            EXPECT_FALSE(photo.isNull()) << name.toStdString();
            QString const path = folder.filePath(name);
            EXPECT_TRUE(photo.scaledToWidth(480, Qt::SmoothTransformation).save(path, "JPG", 92));
            paths << path;
        }
    }
    ~BatchOfPhotos() override { standalone.DestroyImagePyramid(); }

    // The dialog of the run, taking new photos as the main working dialog does,
    // once its opening setting is loaded: loaded later, it would mark the
    // photos selected by then for thumbnails of their own.
    std::unique_ptr<BatchDialog> MakeBatchDialog() {
        auto dialog = std::make_unique<BatchDialog>(nullptr);
        dialog->Init();
        EXPECT_TRUE(SelectionsMade(*dialog));
        QObject::connect(&standalone, &StandaloneHostAdapter::FilesAdded, dialog.get(),
                         &FilterDialog::filesAdded);
        return dialog;
    }

    // The icon of a row as the strip shows it when not selected.
    QImage Icon(MultipleThumbnailsWidget* strip, int row) {
        int const size = strip->GetMaximumItemSize();
        return strip->item(row)->icon().pixmap(QSize(size, size), QIcon::Normal).toImage();
    }

    // The icon the strip shows for a photo without a thumbnail.
    static QImage PlaceholderIcon(MultipleThumbnailsWidget* strip) {
        int const size = strip->GetMaximumItemSize();
        BatchThumbnails::Placeholder const placeholder = BatchThumbnails::MakePlaceholder(
            QImage(QStringLiteral(":/icons/transparent.png")), size);
        MultipleThumbnailsWidget reference(nullptr, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
        auto const icon =
            reference.GenerateThumbnailIcon(*placeholder.image, Vector2<int>(size, size));
        return icon->pixmap(QSize(size, size), QIcon::Normal).toImage();
    }

    bool ThumbnailsDone(BatchDialog& dialog) {
        return WaitUntil([&] { return !dialog.ThumbnailWorkPending(); });
    }

    QTemporaryDir folder;
    QStringList paths;
    StandaloneHostAdapter standalone;
};

TEST_F(BatchOfPhotos, ThumbnailsAppearAndEditsReachTheSelectedPhotos) {
    auto dialog = MakeBatchDialog();
    MultipleThumbnailsWidget* const strip = dialog->batchStrip;
    ASSERT_TRUE(strip);
    standalone.addFiles(paths);
    QList<int> const ids = standalone.GetAllIDs();
    ASSERT_EQ(ids.size(), 3);

    // Placeholders named by the files; the first photo current and selected;
    // every photo given the live set.
    ASSERT_EQ(strip->count(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(strip->item(row)->toolTip(), kPhotos[row]);
        EXPECT_EQ(strip->item(row)->data(Qt::UserRole).toInt(), ids[row]);
        EXPECT_FALSE(standalone.GetParametersMap(ids[row]).map.isEmpty());
    }
    EXPECT_EQ(strip->currentRow(), 0);
    EXPECT_EQ(strip->GetIDsOfSelectedItems(), QList<int>{ids[0]});
    EXPECT_EQ(standalone.GetCurrentFile(), ids[0]);
    QImage const placeholder = Icon(strip, 1);
    EXPECT_EQ(placeholder, PlaceholderIcon(strip));
    // The cell shows through a placeholder, so a waiting photo shows its selection.
    int const size = strip->GetMaximumItemSize();
    EXPECT_NE(strip->item(1)->icon().pixmap(QSize(size, size), QIcon::Selected).toImage(),
              placeholder);

    dialog->resize(900, 700);
    dialog->show();
    ASSERT_TRUE(ThumbnailsDone(*dialog)) << "the thumbnails were rendered";
    for (int row = 0; row < 3; ++row) {
        EXPECT_NE(Icon(strip, row), placeholder) << row;
        ImageInQueue const entry = standalone.GetSourceImageAttributes(ids[row]);
        ASSERT_TRUE(entry.thumbnailImage);
        EXPECT_EQ(entry.layerArea.Width(), 480);
        EXPECT_TRUE(BatchThumbnails::HoldsCopyForSize(entry, strip->GetMaximumItemSize()));
    }

    // Ctrl+A selects all three (Ctrl+D would keep only the current one): an
    // edit reaches every queued set and renders their thumbnails again.
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(dialog->eventFilter(strip, &selectAll));
    EXPECT_EQ(strip->GetIDsOfSelectedItems().size(), 3);
    QImage const before = Icon(strip, 2);
    int constexpr kFilmDensity = "CFfd"_key;
    dialog->OnUIParameterChanged(kFilmDensity, 95);
    for (int const id : ids) {
        EXPECT_EQ(standalone.GetParametersMap(id).map.value(kFilmDensity).toInt(), 95);
    }
    EXPECT_EQ(strip->DirtyCount(), 3);
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    EXPECT_NE(Icon(strip, 2), before);

    // Only the selection follows edits.
    QKeyEvent deselect(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(dialog->eventFilter(strip, &deselect));
    EXPECT_EQ(strip->GetIDsOfSelectedItems(), QList<int>{ids[0]});
    dialog->OnUIParameterChanged(kFilmDensity, 10);
    EXPECT_EQ(standalone.GetParametersMap(ids[0]).map.value(kFilmDensity).toInt(), 10);
    EXPECT_EQ(standalone.GetParametersMap(ids[1]).map.value(kFilmDensity).toInt(), 95);

    ASSERT_TRUE(ThumbnailsDone(*dialog));
    // The picture shows the finished preview, its progress bar gone.
    ASSERT_TRUE(WaitUntil([&] {
        return dialog->Timing().IsPreviewDone() && dialog->Timing().Step2Done() &&
               !dialog->PreviewScene()->ProgressShown();
    }));
    dialog->grab().save(velmo::test::OutputPath(QStringLiteral("batch_dialog.png")));
    strip->grab().save(velmo::test::OutputPath(QStringLiteral("batch_strip.png")));
}

TEST_F(BatchOfPhotos, SwitchingPhotosLoadsTheirOwnParameters) {
    auto dialog = MakeBatchDialog();
    standalone.addFiles(paths);
    QList<int> const ids = standalone.GetAllIDs();
    int constexpr kFilmDensity = "CFfd"_key;
    FilterParametersMap own = standalone.GetParametersMap(ids[2]);
    own.map.insert(kFilmDensity, 42);
    standalone.SetParametersMap(ids[2], own);
    dialog->batchStrip->SetCurrentRow(2, QItemSelectionModel::ClearAndSelect, true, false, false);
    EXPECT_EQ(standalone.GetCurrentFile(), ids[2]);
    EXPECT_EQ(Live().GetParameter<int>(kFilmDensity), 42);
    EXPECT_FALSE(dialog->windowTitle().contains(QStringLiteral("(modified)")));
}

// A photo that cannot be read is reported once, leaves the queue and the
// strip, and the first new photo that loads becomes current; when none
// loads, or a photo the user steps to fails, the current photo stays.
TEST_F(BatchOfPhotos, PhotosThatFailToLoadLeaveNoThumbnail) {
    auto dialog = MakeBatchDialog();
    // Neutral is loaded from the factory tree before photos come.
    ASSERT_NE(dialog->factoryTree, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        QTreeWidgetItem const* const shown = dialog->factoryTree->currentItem();
        return shown && shown->text(0) == "Neutral";
    }));
    MultipleThumbnailsWidget* const strip = dialog->batchStrip;
    auto const broken = [this](QString const& name) {
        QString const path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a photo");
        return path;
    };
    auto const names = [strip] {
        QStringList shown;
        for (int row = 0; row < strip->count(); ++row) shown << strip->item(row)->toolTip();
        return shown;
    };
    auto const currentShown = [&] {
        int const current = standalone.GetCurrentFile();
        EXPECT_EQ(strip->currentItem() ? strip->currentItem()->data(Qt::UserRole).toInt() : -1,
                  current);
        EXPECT_EQ(strip->GetIDsOfSelectedItems(), QList<int>{current});
        EXPECT_TRUE(Live().map == standalone.GetParametersMap(current).map);
        return current;
    };
    ModalBoxCloser boxes;
    standalone.addFiles({broken("first.jpg"), broken("second.jpg"), paths[0], paths[1]});
    EXPECT_EQ(boxes.texts.size(), 2);
    QList<int> const ids = standalone.GetAllIDs();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(names(), QStringList({kPhotos[0], kPhotos[1]}));
    EXPECT_EQ(currentShown(), ids[0]);

    // Only broken photos: the current one stays.
    standalone.addFiles({broken("third.jpg")});
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(names(), QStringList({kPhotos[0], kPhotos[1]}));
    EXPECT_EQ(currentShown(), ids[0]);

    // A photo gone from the disk when the user steps to it.
    ASSERT_TRUE(QFile::remove(paths[1]));
    strip->SetCurrentRow(1, QItemSelectionModel::ClearAndSelect, true, false, false);
    EXPECT_EQ(boxes.texts.size(), 4);
    EXPECT_EQ(names(), QStringList({kPhotos[0]}));
    EXPECT_EQ(currentShown(), ids[0]);
}

TEST_F(BatchOfPhotos, APhotoWithItsOwnParametersKeepsThem) {
    auto dialog = MakeBatchDialog();
    int constexpr kFilmDensity = "CFfd"_key;
    // Queued before the dialog listens: it gets its set from the queue.
    QObject::disconnect(&standalone, &StandaloneHostAdapter::FilesAdded, dialog.get(), nullptr);
    standalone.addFiles({paths[0]});
    int const id = standalone.GetAllIDs().value(0);
    FilterParametersMap own;
    own.map.insert(kFilmDensity, 77);
    standalone.SetParametersMap(id, own);
    dialog->filesAdded({id});
    EXPECT_EQ(standalone.GetParametersMap(id).map.value(kFilmDensity).toInt(), 77);
}

TEST_F(BatchOfPhotos, ACopyOfTheSameSizeIsNotReadAgain) {
    auto dialog = MakeBatchDialog();
    standalone.addFiles(paths);
    dialog->show();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    QList<int> const ids = standalone.GetAllIDs();
    // With the file gone, a new read would drop the photo from the queue.
    ASSERT_TRUE(QFile::remove(paths[1]));
    dialog->batchStrip->AddAllItemsToDirtyList();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    EXPECT_EQ(standalone.GetAllIDs(), ids);
}

TEST_F(BatchOfPhotos, TheOpenPhotosThumbnailIsFittedFromItsPixelsNotItsFileReadAgain) {
    auto dialog = MakeBatchDialog();
    standalone.addFiles(paths);
    QList<int> const ids = standalone.GetAllIDs();
    ASSERT_TRUE(standalone.SetCurrentImage(ids[0], true));
    IntRect const open = standalone.GetLayerArea();
    // Its file now holds a photo half its width, which a read of it would fit.
    QImage const half = QImage(paths[0]).scaledToWidth(open.Width() / 2);
    ASSERT_TRUE(half.save(paths[0], "JPG", 92));
    dialog->show();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    ImageInQueue const entry = standalone.GetSourceImageAttributes(ids[0]);
    EXPECT_TRUE(entry.thumbnailImage);
    EXPECT_EQ(entry.layerArea, open);
}

// The window tells its host what its preview takes to show a photo, which
// the host counts in the figure for opening one; once the window is gone,
// nothing.
TEST_F(BatchOfPhotos, TheWindowTellsItsHostWhatItsPreviewTakesWhileItLives) {
    {
        auto dialog = MakeBatchDialog();
        dialog->show();
        EXPECT_GT(standalone.PreviewShareOf({6000, 4000}, {}), std::size_t{1} << 20);
    }
    EXPECT_EQ(standalone.PreviewShareOf({6000, 4000}, {}), 0u);
}

TEST_F(BatchOfPhotos, AFailedRenderShowsThePlaceholder) {
    auto dialog = MakeBatchDialog();
    standalone.addFiles(paths);
    dialog->show();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    MultipleThumbnailsWidget* const strip = dialog->batchStrip;
    QImage const rendered = Icon(strip, 1);
    // A filter that cannot render: the icon goes back to the placeholder,
    // never to pixels nobody wrote.
    dialog->batchFilter.reset();
    strip->AddAllItemsToDirtyList();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    QImage const failed = Icon(strip, 1);
    EXPECT_NE(failed, rendered);
    EXPECT_EQ(failed, PlaceholderIcon(strip));
    EXPECT_TRUE(prompts.warnings.isEmpty());
}

TEST_F(BatchOfPhotos, MemoryRunningShortIsReportedOnceAndEndsNothing) {
    auto dialog = MakeBatchDialog();
    standalone.addFiles(paths);
    dialog->show();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    MultipleThumbnailsWidget* const strip = dialog->batchStrip;
    dialog->batchFilter = std::make_shared<StarvedFilter>();
    strip->AddAllItemsToDirtyList();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    strip->AddAllItemsToDirtyList();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    // The words are the strip's, not the preview's.
    EXPECT_EQ(prompts.warnings,
              QStringList{
                  QStringLiteral("A thumbnail of the photos cannot be made for want of memory.")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    // Every thumbnail shows the placeholder.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Icon(strip, row), PlaceholderIcon(strip)) << row;
}

TEST_F(BatchOfPhotos, APhotoIsReadOffTheInterfaceThread) {
    auto dialog = MakeBatchDialog();
    standalone.addFiles({paths[0]});
    int const id = standalone.GetAllIDs().value(0);
    // One unit of work only starts the read; a later one renders.
    dialog->ProcessOneDirtyThumbnail();
    EXPECT_TRUE(dialog->ThumbnailWorkPending());
    EXPECT_FALSE(standalone.GetSourceImageAttributes(id).thumbnailImage);
    ASSERT_TRUE(WaitUntil([&] {
        dialog->ProcessOneDirtyThumbnail();
        return !dialog->ThumbnailWorkPending();
    }));
    EXPECT_TRUE(standalone.GetSourceImageAttributes(id).thumbnailImage);
}

// A batch thumbnail renders off the window's thread: while its render is
// held, the dialog answers and starts no other. A picture whose photo was
// marked again meanwhile (a new look, a new size) is stale and not shown;
// the next render's is. A render still running when the dialog goes is
// cancelled.
TEST_F(BatchOfPhotos, ThumbnailsRenderWhileTheWindowAnswers) {
    auto dialog = MakeBatchDialog();
    auto const filter = std::make_shared<framework_test::HeldFilter>();
    dialog->batchFilter = filter;
    MultipleThumbnailsWidget* const strip = dialog->batchStrip;
    standalone.addFiles({paths[0]});
    QImage const placeholder = Icon(strip, 0);
    ASSERT_TRUE(WaitUntil([&] {
        dialog->ProcessOneDirtyThumbnail();
        return filter->started == 1;
    }));
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    EXPECT_TRUE(WaitUntil([&] { return answered; }));
    strip->AddAllItemsToDirtyList();
    dialog->ProcessOneDirtyThumbnail();
    EXPECT_EQ(filter->renders, 1);
    EXPECT_TRUE(dialog->ThumbnailWorkPending());
    filter->released = true;
    ASSERT_TRUE(WaitUntil([&] { return !dialog->batchRenders->Busy(); }));
    EXPECT_EQ(Icon(strip, 0), placeholder);
    ASSERT_TRUE(WaitUntil([&] {
        dialog->ProcessOneDirtyThumbnail();
        return !dialog->ThumbnailWorkPending();
    }));
    EXPECT_EQ(filter->renders, 2);
    EXPECT_NE(Icon(strip, 0), placeholder);
    EXPECT_FALSE(filter->onWindowThread);

    filter->released = false;
    strip->AddAllItemsToDirtyList();
    dialog->ProcessOneDirtyThumbnail();
    ASSERT_TRUE(WaitUntil([&] { return filter->started == 3; }));
    dialog.reset();
    EXPECT_EQ(filter->cancelled, 1);
    QCoreApplication::processEvents();
}

TEST_F(BatchOfPhotos, ApplyAllRendersEveryPhoto) {
    // Queued before the dialog opens, as the program queues them.
    standalone.addFiles(paths);
    auto dialog = MakeBatchDialog();
    dialog->PopulateBatchThumbnailWidget();
    ASSERT_EQ(dialog->batchStrip->count(), 3);
    EXPECT_EQ(dialog->batchStrip->currentRow(), 0);
    dialog->show();
    ASSERT_TRUE(ThumbnailsDone(*dialog));
    EXPECT_EQ(dialog->okButton->text(), QStringLiteral("Apply All"));
    std::vector<QImage> before;
    for (QString const& path : paths) before.emplace_back(path);
    dialog->batchStrip->SetSelectedStateForAllThumbnails(true);
    dialog->OnUIParameterChanged("CFfd"_key, 100);
    dialog->okButton->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    dialog.reset();
    ASSERT_EQ(standalone.Render(scope->live), kZkSuccess);
    for (int k = 0; k < 3; ++k) {
        QImage const after(paths[k]);
        ASSERT_EQ(after.size(), before[k].size()) << k;
        EXPECT_NE(after, before[k]) << "photo " << k << " was rendered";
    }
}

}  // namespace
}  // namespace dialog_test
