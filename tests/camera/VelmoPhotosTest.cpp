// The main working window's photo commands and its double exposure, on a
// live Velmo look and the program's own host.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QSet>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <new>

#include "camera/VelmoCommandsFixture.h"
#include "dialog/FilterDialogFactory.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/support/ModalBoxes.h"
#include "host/PhotoIntake.h"
#include "host/RenderAndSaveToDiskDelegate.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "support/OutputPath.h"
#include "support/RowHookedLayerDecoder.h"
#include "support/WaitUntil.h"

namespace velmo_window_test {
namespace {

QString Absolute(QString const& path) {
    return QFileInfo(path).absoluteFilePath();
}

TEST_F(VelmoCommandsTest, PhotosComeThroughTheOpenFileDialogAndGoWithTheMinusButtonOrDelete) {
    Open();
    QStringList const photos = Photos(3);
    prompts.chosenFiles = photos.mid(0, 2);
    Click(CameraWindow::AddPhotos);
    EXPECT_EQ(QueuedPaths(), photos.mid(0, 2));
    EXPECT_EQ(Strip().count(), 2);
    EXPECT_EQ(prompts.fileQuestions, QStringList{"Open File |  | JPEG Images(*.jpg *.jpeg)"});
    EXPECT_EQ(QSettings().value("BrowseDir").toString(), folder.path());

    // The next choice starts in that folder; a cancelled one adds nothing.
    prompts.chosenFiles.clear();
    Click(CameraWindow::AddPhotos);
    EXPECT_EQ(prompts.fileQuestions.last(),
              "Open File | " + folder.path() + " | JPEG Images(*.jpg *.jpeg)");
    EXPECT_EQ(host.NumberOfFiles(), 2);
    // A name typed into the dialog need not match its filter: a black-and-white
    // photo and a text are told of, in one box.
    QString const gray = folder.filePath("gray.jpg");
    QImage(8, 8, QImage::Format_Grayscale8).save(gray);
    QString const text = folder.filePath("notes.txt");
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("words");
    notes.close();
    prompts.chosenFiles = QStringList({gray}) + photos.mid(2) + QStringList({text});
    {
        dialog_test::ModalBoxCloser boxes;
        Click(CameraWindow::AddPhotos);
        EXPECT_EQ(boxes.texts,
                  QStringList{RefusedFilesText(
                      {"'" + gray + "': a black-and-white (grayscale) photo, not a colour one.",
                       "'" + text + "': plain text document, not a JPEG photo."})});
    }
    EXPECT_EQ(QueuedPaths(), photos);

    SelectRows({1});
    Click(CameraWindow::RemovePhotos);
    EXPECT_EQ(QueuedPaths(), QStringList({photos[0], photos[2]}));
    EXPECT_EQ(Strip().count(), 2);

    QShortcut* deleteKey = nullptr;
    for (QShortcut* const shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Delete)) deleteKey = shortcut;
    }
    ASSERT_NE(deleteKey, nullptr);
    SelectRows({0, 1});
    emit deleteKey->activated();
    EXPECT_EQ(host.NumberOfFiles(), 0);
    EXPECT_EQ(Strip().count(), 0);
}

// Files come first, then the photos below the folders; a link back to an
// ancestor folder adds nothing twice.
TEST_F(VelmoCommandsTest, DroppedFilesAndFoldersQueueEveryPhotoOnce) {
    Open();
    QString const single = Photos(1, "loose", "JPG").first();
    QFile::copy(single, folder.filePath("loose/picture.png"));
    QStringList const inAlbum = Photos(1, "album");
    QStringList const inSub = Photos(1, "album/sub", "jpeg");
    ASSERT_TRUE(QFile::link(folder.filePath("album"), folder.filePath("album/sub/back")));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath("album")), QUrl::fromLocalFile(single),
                  QUrl::fromLocalFile(folder.filePath("loose/picture.png"))});
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    {
        dialog_test::ModalBoxCloser boxes;
        QApplication::sendEvent(window.get(), &drop);
        // The photo under another name is told of; nothing else is.
        EXPECT_EQ(boxes.titles, QStringList{"Velmo"});
        EXPECT_EQ(
            boxes.texts,
            QStringList{RefusedFilesText({"'" + folder.filePath("loose/picture.png") +
                                          "': a JPEG photo, but only files whose names end in .jpg "
                                          "or .jpeg are opened."})});
    }
    EXPECT_EQ(QueuedPaths(), QStringList({single, Absolute(inAlbum[0]), Absolute(inSub[0])}));
    EXPECT_EQ(Strip().count(), 3);

    // Drops on the preview take the same road.
    QString const onPreview = Photos(1).first();
    emit window->View()->droppedData({QUrl::fromLocalFile(onPreview)});
    EXPECT_EQ(QueuedPaths().last(), onPreview);
}

// Photos named at the start, broken ones first and among them: the broken
// ones before the first good one are reported once each and leave no
// thumbnail, and the first photo that loads is shown with its look. One
// further on is found out when the user steps to it.
TEST_F(VelmoCommandsTest, BrokenPhotosAtTheStartLeaveNoThumbnailAndTheFirstGoodOneIsShown) {
    RegisterFilterDialog();
    RegisterVelmoDialog();
    // Built as a run builds it, with the start's hand-over of the photos.
    std::shared_ptr<IFilterDialog> const made = GeneralFilter::CreateFilterDialog(nullptr, 2);
    auto* const dialog = dynamic_cast<VelmoDialog*>(made.get());
    ASSERT_NE(dialog, nullptr);
    dialog->Init();
    QStringList const good = Photos(2);
    QStringList broken;
    for (QString const name : {"broken1.jpg", "broken2.jpg", "broken3.jpg"}) {
        broken << folder.filePath(name);
        QFile file(broken.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a photo");
    }
    auto* const strip =
        dialog->findChild<MultipleThumbnailsWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(strip, nullptr);
    auto const shown = [strip] {
        QStringList names;
        for (int row = 0; row < strip->count(); ++row) names << strip->item(row)->toolTip();
        return names.join(", ").toStdString();
    };
    auto const name = [](QString const& path) { return QFileInfo(path).fileName(); };
    auto const current = [&] {
        int const id = host.GetCurrentFile();
        EXPECT_EQ(strip->currentItem() ? strip->currentItem()->data(Qt::UserRole).toInt() : -1, id);
        EXPECT_TRUE(pGenFilter->currentParameters.map == host.GetParametersMap(id).map);
        return name(host.GetSourceImageAttributes(id).path);
    };

    dialog_test::ModalBoxCloser boxes;
    host.addFiles({broken[0], broken[1], good[0], broken[2], good[1]});
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(
        shown(),
        QStringList({name(good[0]), name(broken[2]), name(good[1])}).join(", ").toStdString());
    EXPECT_EQ(current(), name(good[0]));

    dialog->Camera()->GetButton(CameraWindow::NextPhoto)->click();
    EXPECT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(shown(), QStringList({name(good[0]), name(good[1])}).join(", ").toStdString());
    EXPECT_EQ(current(), name(good[0]));
    dialog->Camera()->GetButton(CameraWindow::NextPhoto)->click();
    EXPECT_EQ(current(), name(good[1]));
    EXPECT_EQ(QueuedPaths().join(", ").toStdString(), good.join(", ").toStdString());
}

TEST_F(VelmoCommandsTest, SelectAllSelectsEveryPhotoThenOnlyTheCurrentOne) {
    Open();
    Queue(Photos(3));
    ASSERT_EQ(Strip().selectedItems().size(), 1);
    Click(CameraWindow::SelectAll);
    EXPECT_EQ(Strip().selectedItems().size(), 3);
    Click(CameraWindow::SelectAll);
    ASSERT_EQ(Strip().selectedItems().size(), 1);
    EXPECT_EQ(Strip().selectedItems().first(), Strip().currentItem());
}

TEST_F(VelmoCommandsTest, DoubleExposureLayersThePicturesOnTheCurrentAndTheSelectedPhotos) {
    RecordOutput(VelmoOutput::SaveToDisk, true);
    Open();
    // Nothing happens while the queue is empty.
    Click(CameraWindow::DoubleExposure);
    EXPECT_TRUE(prompts.fileQuestions.isEmpty());

    QList<int> const ids = Queue(Photos(3));
    ASSERT_EQ(host.GetCurrentFile(), ids[0]);
    // A save of every photo leaves nothing unsaved.
    Click(CameraWindow::SaveToDisk);
    ASSERT_FALSE(window->HasUnsavedChanges());
    Button(CameraWindow::DoubleExposure)->setChecked(false);
    SelectRows({0, 2});
    QStringList const pictures = Photos(2, "pictures");
    QString const picture = pictures[0];
    // A relative choice is stored as the absolute path it names.
    QString const relative = QDir::current().relativeFilePath(pictures[1]);
    ASSERT_TRUE(QDir::isRelativePath(relative));
    prompts.chosenFiles = {picture, relative};
    Click(CameraWindow::DoubleExposure);

    EXPECT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());
    EXPECT_EQ(prompts.fileQuestions.last(), "Double Exposure |  | Images(*.jpg *.jpeg)");
    EXPECT_EQ(QSettings().value("BrowseDir").toString(), folder.filePath("pictures"));
    MultipleLayers layers;
    layers.SetValueWithText(LiveLayers());
    ASSERT_EQ(layers.Count(), 2);
    QStringList const names = {picture, QFileInfo(relative).absoluteFilePath()};
    for (int i = 0; i < 2; ++i) {
        SingleLayer const& layer = *layers.GetLayer(i);
        EXPECT_EQ(layer.GetFilename(), names[i]);
        EXPECT_EQ(layer.GetBlendMode(), SingleLayer::kNormal);
        EXPECT_EQ(layer.GetResizeMode(), SingleLayer::kNoRotate);
        EXPECT_FLOAT_EQ(layer.GetOpacity(), 0.25f);
        EXPECT_TRUE(layer.IsVisible());
    }
    EXPECT_EQ(StoredLayers(ids[0]), LiveLayers());
    EXPECT_EQ(StoredLayers(ids[2]), LiveLayers());
    EXPECT_NE(StoredLayers(ids[1]), LiveLayers());
    EXPECT_TRUE(window->HasUnsavedChanges());

    // Unchecking takes the pictures away again.
    Click(CameraWindow::DoubleExposure);
    EXPECT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
    EXPECT_EQ(LiveLayers(), MultipleLayers().GetValueAsText());
    EXPECT_EQ(StoredLayers(ids[2]), LiveLayers());

    // A cancelled choice asks, then leaves the button unchecked, the folder
    // and every photo's layers as they were, and still counts as a change.
    Click(CameraWindow::SaveToDisk);
    ASSERT_FALSE(window->HasUnsavedChanges());
    prompts.chosenFiles.clear();
    qsizetype const questions = prompts.fileQuestions.size();
    FilterParametersMap const live = pGenFilter->currentParameters;
    QMap<int, FilterParametersMap> stored;
    for (int const id : ids) stored.insert(id, host.GetParametersMap(id));
    Click(CameraWindow::DoubleExposure);
    ASSERT_EQ(prompts.fileQuestions.size(), questions + 1);
    EXPECT_EQ(prompts.fileQuestions.last(),
              "Double Exposure | " + folder.filePath("pictures") + " | Images(*.jpg *.jpeg)");
    EXPECT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
    EXPECT_EQ(QSettings().value("BrowseDir").toString(), folder.filePath("pictures"));
    EXPECT_EQ(pGenFilter->currentParameters.map, live.map);
    for (int const id : ids) EXPECT_EQ(host.GetParametersMap(id).map, stored[id].map) << id;
    EXPECT_TRUE(window->HasUnsavedChanges());
}

// A picture chosen for a double exposure that is no whole picture (a JPEG
// that ends early, which would be blended with gray rows; an empty file,
// which would light the button and change nothing; a file gone meanwhile) is
// refused with the words a photo that cannot be opened gets, in one box; one
// too large for a layer picture with the limits. The other pictures are laid
// over the photo; with none left, nothing changes.
TEST_F(VelmoCommandsTest, ADamagedOrEmptyDoubleExposurePictureIsRefusedWithItsReason) {
    Open();
    QList<int> const ids = Queue(Photos(1));
    QString const good = Photos(1, "pictures").first();
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray const bytes = whole.readAll();
    auto const write = [this](QString const& name, QByteArray const& content) {
        QString const path = folder.filePath("pictures/" + name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    };
    QString const truncated = write("truncated.jpg", bytes.left(bytes.size() / 2));
    QString const empty = write("empty.jpg", QByteArray());
    QString const gone = folder.filePath("pictures/gone.jpg");
    QString const big = write("big.jpg", bytes);
    ASSERT_TRUE(QFile(big).resize(qint64{1} << 30));
    QString const damaged = "' cannot be opened: the file is damaged or is not a photo.";
    QString const tooLarge =
        "' cannot be laid over the photo: it is too large for a layer picture: it may have at "
        "most 100 megapixels (36 if it is neither a JPEG nor a PNG) and 65535 pixels on either "
        "side, its file at most 256 MB, a progressive JPEG at most 100 scans, fewer the larger "
        "it is, and an XPM at most 65536 colours, none more than its pixels.";

    struct Case {
        QStringList chosen;
        QStringList refused;  // the lines of the box, in order
        QStringList layered;
        char const* picture;
    };
    for (Case const& c :
         {Case{{truncated}, {"'" + truncated + damaged}, {}, "velmo_double_exposure_refused.png"},
          Case{{empty}, {"'" + empty + damaged}, {}, nullptr},
          Case{{truncated, good, empty, gone, big},
               {"'" + truncated + damaged, "'" + empty + damaged,
                "'" + gone + "' cannot be opened: the file is missing or may not be read.",
                "'" + big + tooLarge},
               {good},
               "velmo_double_exposure_refused_some.png"},
          // More pictures than a list holds layers: the first ones are laid.
          Case{QStringList(65, good),
               {"Only the first 64 of the 65 pictures chosen are laid over the photo."},
               QStringList(64, good),
               "velmo_double_exposure_too_many.png"},
          // A damaged one among them leaves room for the one past the most.
          Case{QStringList{truncated} + QStringList(64, good),
               {"'" + truncated + damaged},
               QStringList(64, good),
               nullptr}}) {
        // The last case's pictures are taken away again.
        if (Button(CameraWindow::DoubleExposure)->isChecked()) Click(CameraWindow::DoubleExposure);
        ASSERT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
        prompts.chosenFiles = c.chosen;
        framework_test::ShownBox shown;
        framework_test::NoteNextMessageBox(
            shown, c.picture ? velmo::test::OutputPath(QString::fromLatin1(c.picture)) : QString());
        Click(CameraWindow::DoubleExposure);
        ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }));
        EXPECT_EQ(shown.text, c.refused.join('\n'));
        EXPECT_EQ(shown.title, "Velmo");
        EXPECT_EQ(Button(CameraWindow::DoubleExposure)->isChecked(), !c.layered.isEmpty());
        MultipleLayers layers;
        layers.SetValueWithText(LiveLayers());
        QStringList visible;
        for (int i = 0; i < layers.Count(); ++i) {
            if (layers.GetLayer(i)->IsVisible()) visible << layers.GetLayer(i)->GetFilename();
        }
        EXPECT_EQ(visible, c.layered);
        EXPECT_EQ(StoredLayers(ids[0]), LiveLayers());
    }
}

// A sound picture whose check runs out of memory is not called damaged: the
// box says memory was short, and nothing is laid over the photo.
TEST_F(VelmoCommandsTest, ADoubleExposurePictureShortOfMemoryIsToldSo) {
    Open();
    QList<int> const ids = Queue(Photos(1));
    // A copy of its own, which no check has decoded before.
    QString const sound = folder.filePath("pictures/short of memory.jpg");
    ASSERT_TRUE(QFile::copy(Photos(1, "pictures").first(), sound));
    velmo::test::RowHookedLayerDecoder const shortOfMemory([sound](QString const& path, int) {
        if (path == sound) throw std::bad_alloc();
    });
    prompts.chosenFiles = {sound};
    framework_test::ShownBox shown;
    framework_test::NoteNextMessageBox(
        shown, velmo::test::OutputPath("velmo_double_exposure_short_of_memory.png"));
    Click(CameraWindow::DoubleExposure);
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }));
    EXPECT_EQ(shown.text,
              "'" + sound + "' cannot be opened: there is not enough memory to open it.");
    EXPECT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
    MultipleLayers layers;
    layers.SetValueWithText(StoredLayers(ids[0]));
    for (int i = 0; i < layers.Count(); ++i) EXPECT_FALSE(layers.GetLayer(i)->IsVisible()) << i;
}

// Started with photos that cannot be opened and files it does not take, the
// window tells of each in a box of its own, one after the other: a photo
// that fails while the list of refused files is open waits for its turn
// rather than open over the list and hide it. The list stays open until the
// window has tried every photo, as for a person reading it; each other box a
// moment.
TEST_F(VelmoCommandsTest, BoxesAtStartComeOneAfterTheOther) {
    Open();
    window->show();
    QString const good = Photos(1).first();
    QFile whole(good);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray const bytes = whole.readAll();
    QString const damaged = folder.filePath("damaged.jpg");
    QString const empty = folder.filePath("empty.jpg");
    QString const missing = folder.filePath("missing.jpg");
    for (auto const& [path, content] :
         {std::pair{damaged, bytes.left(bytes.size() / 2)}, std::pair{empty, QByteArray()}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString const picture = folder.filePath("picture.png");
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(picture));

    QStringList texts;
    int mostVisible = 0;
    int polls = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int visible = 0;
        for (QWidget* const top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(top) && top->isVisible()) ++visible;
        }
        mostVisible = std::max(mostVisible, visible);
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (texts.isEmpty() || texts.last() != box->text()) {
            texts << box->text();
            if (texts.size() == 1) {
                box->grab().save(velmo::test::OutputPath("velmo_start_refused_files.png"));
            }
            polls = 0;
        } else if (++polls >= 30 && (texts.size() > 1 || host.NumberOfFiles() == 1)) {
            box->close();
        }
    });
    watch.start(10);
    // As the program hands over what it was started with.
    PhotoIntake intake;
    for (QString const& path : {good, damaged, empty, missing, picture}) intake.TakeFile(path);
    intake.HandTo(&host, window.get());
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return texts.size() >= 4; }));
    QString const cannot = "' cannot be opened: ";
    QString const damagedText = "the file is damaged or is not a photo.";
    EXPECT_EQ(texts.value(0),
              RefusedFilesText({"'" + picture + "': PNG image, not a JPEG photo."}));
    EXPECT_EQ(
        QSet<QString>(texts.begin() + 1, texts.end()),
        QSet<QString>({"'" + damaged + cannot + damagedText, "'" + empty + cannot + damagedText,
                       "'" + missing + cannot + "the file is missing or may not be read."}));
    EXPECT_EQ(mostVisible, 1);
    EXPECT_EQ(QueuedPaths(), QStringList({good}));
}

TEST_F(VelmoCommandsTest, ANewPhotoNeverInheritsADoubleExposure) {
    Open();
    QList<int> const first = Queue(Photos(1));
    prompts.chosenFiles = Photos(1, "pictures");
    Click(CameraWindow::DoubleExposure);
    ASSERT_NE(LiveLayers(), MultipleLayers().GetValueAsText());
    // The parameters a new photo is given: the live look without its layers.
    FilterParametersMap given;
    window->GetParametersMapForNewImage(given);
    QMap<int, QVariant> expected = pGenFilter->currentParameters.map;
    expected.insert(kDoubleExposure, MultipleLayers().GetValueAsText());
    EXPECT_EQ(given.map, expected);

    int const added = Queue(Photos(1)).first();
    EXPECT_EQ(StoredLayers(added), MultipleLayers().GetValueAsText());
    // The photo that had it keeps it.
    EXPECT_NE(StoredLayers(first[0]), MultipleLayers().GetValueAsText());
}

// The pictures are checked off the window's thread: a photo made current
// meanwhile does not take the double exposure chosen for another, and the box
// says that none was laid over the photo left, not how many would have been.
TEST_F(VelmoCommandsTest, ADoubleExposureChosenForOnePhotoNeverLandsOnTheNext) {
    Open();
    QList<int> const ids = Queue(Photos(2));
    Strip().SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, false, false);
    ASSERT_TRUE(dialog_test::SelectionsMade(*window));
    QString const picture = Photos(1, "pictures").first();
    QString const gone = folder.filePath("pictures/gone.jpg");
    QString const notLaid = "The pictures chosen are not laid over '" + QueuedPaths()[0] +
                            "': another photo was shown while they were read.";
    struct Case {
        QStringList chosen;
        QString told;
        char const* picture;
    };
    for (Case const& c :
         {Case{{picture}, notLaid, nullptr},
          Case{QStringList(65, picture) << gone,
               "'" + gone + "' cannot be opened: the file is missing or may not be read.\n" +
                   notLaid,
               "velmo_double_exposure_not_laid.png"}}) {
        SCOPED_TRACE(c.chosen.size());
        Strip().SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, false, false);
        ASSERT_EQ(host.GetCurrentFile(), ids[0]);
        prompts.chosenFiles = c.chosen;
        framework_test::ShownBox shown;
        framework_test::NoteNextMessageBox(
            shown, c.picture ? velmo::test::OutputPath(QString::fromLatin1(c.picture)) : QString());
        Button(CameraWindow::DoubleExposure)->click();
        Strip().SetCurrentRow(1, QItemSelectionModel::ClearAndSelect, true, false, false);
        ASSERT_EQ(host.GetCurrentFile(), ids[1]);
        ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }));
        EXPECT_EQ(shown.text, c.told);
        EXPECT_TRUE(window->DoubleExposureSettled());
        EXPECT_EQ(StoredLayers(ids[1]), MultipleLayers().GetValueAsText());
        EXPECT_EQ(LiveLayers(), MultipleLayers().GetValueAsText());
        EXPECT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
    }
}

TEST_F(VelmoCommandsTest, TheDoubleExposureButtonFollowsTheCurrentPhoto) {
    Open();
    QList<int> const ids = Queue(Photos(2));
    Strip().SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, false, false);
    prompts.chosenFiles = Photos(1, "pictures");
    Click(CameraWindow::DoubleExposure);
    ASSERT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());

    Strip().SetCurrentRow(1, QItemSelectionModel::ClearAndSelect, true, false, false);
    ASSERT_EQ(host.GetCurrentFile(), ids[1]);
    EXPECT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
    Strip().SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, false, false);
    EXPECT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());
}

// With a double exposure laid, its picture written over is still drawn as
// it was until something reads it; once a save finds it written since, the
// preview draws it again from the file as it is, as the save does.
TEST_F(VelmoCommandsTest, APictureASaveFindsWrittenSinceIsDrawnAnewInThePreview) {
    QString const saved = folder.filePath("saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    RegisterVelmoOutput(VelmoOutput::SaveToDisk, [&](QWidget*, QList<int> const& chosen, int) {
        RenderAndSaveToDiskDelegate delegate(nullptr, saved, "_saved");
        EXPECT_EQ(host.RenderAllImagesWithDelegate(&delegate, chosen), kZkSuccess);
        return true;
    });
    Open();
    window->resize(1200, 829);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QList<int> const ids = Queue(Photos(1));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("pictures")));
    QString const picture = folder.filePath("pictures/picture.jpg");
    QImage coloured(320, 240, QImage::Format_RGB32);
    coloured.fill(Qt::red);
    ASSERT_TRUE(coloured.save(picture));
    auto const settled = [&] {
        return window->Timing().IsPreviewDone() && window->Timing().Step2Done() &&
               !window->PreviewScene()->ProgressShown();
    };
    // The preview's middle, where the double exposure lies over the photo.
    auto const middle = [&] {
        QImage const shown = window->View()->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };
    prompts.chosenFiles = {picture};
    Click(CameraWindow::DoubleExposure);
    ASSERT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());
    ASSERT_TRUE(velmo::test::WaitUntil(settled));
    QColor const red = middle();
    window->grab().save(velmo::test::OutputPath("velmo_double_exposure_drawn_first.png"));

    coloured.fill(Qt::blue);
    ASSERT_TRUE(coloured.save(picture));
    Click(CameraWindow::SaveToDisk);
    ASSERT_EQ(QDir(saved).entryList(QDir::Files).size(), 1);
    // Blue now where red was, by a quarter's opacity of each: well apart
    // whatever the look and the painter make of them.
    EXPECT_TRUE(velmo::test::WaitUntil([&] {
        QColor const now = middle();
        return settled() && now.blue() - red.blue() > 30 && red.red() - now.red() > 30;
    })) << "red "
        << red.name().toStdString() << ", now " << middle().name().toStdString();
    window->grab().save(velmo::test::OutputPath("velmo_double_exposure_drawn_anew.png"));
}

}  // namespace
}  // namespace velmo_window_test
