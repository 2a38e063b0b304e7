// The main working window's looks chosen in the strips and its random looks,
// on a live Velmo look, the program's own host and the factory looks of the
// source tree.
#include <sys/stat.h>

#include <QDirIterator>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTreeWidgetItem>

#include "camera/DoubleExposureLayers.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/VelmoCommandsFixture.h"
#include "dialog/ParameterControl.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/ModalBoxes.h"
#include "settings/SettingsTreeWidget.h"
#include "support/OutputPath.h"
#include "support/WaitUntil.h"

namespace velmo_window_test {
namespace {

constexpr int kFilmLook = "PSfi"_key;

// The tree of factory looks: the one with a Film category.
SettingsTreeWidget* FactoryTree(VelmoDialog& window) {
    for (SettingsTreeWidget* const tree : window.findChildren<SettingsTreeWidget*>()) {
        if (!tree->findItems(QStringLiteral("Film"), Qt::MatchExactly).isEmpty()) return tree;
    }
    ADD_FAILURE() << "no factory tree";
    return nullptr;
}

// The factory look of that category and name, as the strips hand it over.
QTreeWidgetItem* FactoryLook(VelmoDialog& window, QString const& category, QString const& name) {
    SettingsTreeWidget* const tree = FactoryTree(window);
    for (QTreeWidgetItem* const group :
         tree ? tree->findItems(category, Qt::MatchExactly) : QList<QTreeWidgetItem*>()) {
        for (int child = 0; child < group->childCount(); ++child) {
            if (group->child(child)->text(0) == name) return group->child(child);
        }
    }
    ADD_FAILURE() << "no factory look " << category.toStdString() << "/" << name.toStdString();
    return nullptr;
}

// A control that answers each look it is shown by reporting its key back,
// as the look strips do when a look is not one of theirs: the window then
// hands the live look on to the selected photos.
class AnsweringControl : public ParameterControl {
    Q_OBJECT

public:
    static constexpr int kKey = "CBfi"_key;
    QVector<int> GetKeys() const override { return {kKey}; }

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int key, QVariant value) override {
        if (key == kKey) emit ValueChanged(key, value);
    }
};

// What the photos' arrival set going in the look tree settles before a test
// goes on.
void WaitUntilSettled(VelmoDialog& window) {
    SettingsTreeWidget* const tree = FactoryTree(window);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(velmo::test::WaitUntil([tree] { return !tree->SelectionPending(); }));
}

// Applies an undo or a redo and answers the live look once the tree has
// reloaded what it reloads.
QMap<int, QVariant> LiveAfter(VelmoDialog& window, void (VelmoDialog::*step)()) {
    (window.*step)();
    SettingsTreeWidget* const tree = FactoryTree(window);
    EXPECT_TRUE(tree && velmo::test::WaitUntil([tree] { return !tree->SelectionPending(); }));
    return pGenFilter->currentParameters.map;
}

std::string LookName(QMap<int, QVariant> const& look) {
    return (look.value("PSfi"_key).toString() + " / " + look.value("PSln"_key).toString() + " / " +
            look.value("PSfr"_key).toString())
        .toStdString();
}

void ChooseInStrip(VelmoDialog& window, QTreeWidgetItem* look) {
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "LoadSetting", Q_ARG(QTreeWidgetItem*, look)));
}

// A copy of the source tree's shared data folder in which the Burn frame
// look names its picture by the path given instead, as a look file from
// anywhere may. Answers the copy's data root.
QString DataWithBurnNaming(QString const& where, QString const& picture) {
    QString const source = QStringLiteral(VELMO_TEST_DATA_DIR "/Tarnwick/Velmo");
    QString const copy = where + "/Tarnwick/Velmo";
    QDirIterator entries(source, QDir::Files, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        QString const file = entries.next();
        QString const target = copy + file.mid(source.size());
        EXPECT_TRUE(QDir().mkpath(QFileInfo(target).path()));
        EXPECT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
    QFile look(copy + "/ColorFilm/Frame__Burn.f1s");
    EXPECT_TRUE(look.open(QIODevice::ReadOnly));
    QString text = QStringDecoder(QStringDecoder::Utf16)(look.readAll());
    look.close();
    EXPECT_TRUE(text.contains("*^*BurntEdge.png*^*"));
    text.replace("*^*BurntEdge.png*^*", "*^*" + picture + "*^*");
    EXPECT_TRUE(look.open(QIODevice::WriteOnly | QIODevice::Truncate));
    look.write(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(text));
    return where;
}

QString FrameLayers() {
    return pGenFilter->currentParameters.map.value("TFly"_key).toString();
}

// A look read from a file may name a layer picture by an absolute path under
// the data folders; a picture anywhere else (the user's own photos, which a
// look from anywhere could blend into what the user shares) or a named pipe
// is switched off at once, with the message a missing layer picture gets.
TEST_F(VelmoCommandsTest, ALookFileMayNameLayerPicturesOnlyUnderTheDataFolders) {
    QString const privatePhoto = Photos(1, "private").first();
    QString const user = qEnvironmentVariable("XDG_DATA_HOME") + "/Tarnwick/Velmo";
    ASSERT_TRUE(QDir().mkpath(user));
    QString const pipe = user + "/Pipe.png";
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        QString picture;  // in the copy's data root when relative
        bool drawn;
    };
    for (Case const& c : {Case{"Tarnwick/Velmo/Textures/BurntEdge.png", true},
                          Case{privatePhoto, false}, Case{pipe, false}}) {
        QString const root = folder.filePath(QStringLiteral("data%1").arg(made++));
        QString const picture =
            QDir::isRelativePath(c.picture) ? root + "/" + c.picture : c.picture;
        framework_test::ScopedEnvironment const data(
            "VELMO_DATA_DIR", QFile::encodeName(DataWithBurnNaming(root, picture)));
        Open();
        QList<int> const ids = Queue(Photos(1));
        ASSERT_EQ(host.GetCurrentFile(), ids[0]);
        WaitUntilSettled(*window);
        missingPictures.clear();
        ChooseInStrip(*window, FactoryLook(*window, "Frame", "Burn"));
        // The user is told once the look is loaded.
        QCoreApplication::processEvents();
        if (!c.drawn) velmo::test::WaitUntil([&] { return !missingPictures.isEmpty(); });
        EXPECT_EQ(missingPictures, c.drawn ? QStringList() : QStringList{picture})
            << picture.toStdString();
        MultipleLayers frames;
        frames.SetValueWithText(FrameLayers());
        ASSERT_EQ(frames.Count(), 1);
        EXPECT_EQ(frames.GetLayer(0)->GetFilename(), picture);
        EXPECT_EQ(frames.GetLayer(0)->IsVisible(), c.drawn) << picture.toStdString();
        EXPECT_EQ(host.GetParametersMap(ids[0]).map.value("TFly"_key).toString(), FrameLayers());
        window.reset();
    }
}

// A look whose layer is refused says so once: undoing it and redoing it,
// again and again, brings it back switched off without a word.
TEST_F(VelmoCommandsTest, ARefusedLayerIsToldOncePerLookAcrossUndoAndRedo) {
    QString const privatePhoto = Photos(1, "private").first();
    framework_test::ScopedEnvironment const data(
        "VELMO_DATA_DIR",
        QFile::encodeName(DataWithBurnNaming(folder.filePath("data"), privatePhoto)));
    Open();
    Queue(Photos(1));
    WaitUntilSettled(*window);
    ChooseInStrip(*window, FactoryLook(*window, "Film", "Teal"));
    missingPictures.clear();
    ChooseInStrip(*window, FactoryLook(*window, "Frame", "Burn"));
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !missingPictures.isEmpty(); }));
    QString const burnt = FrameLayers();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QMap<int, QVariant> look = LiveAfter(*window, &VelmoDialog::Undo);
        EXPECT_EQ(look.value(kFilmLook).toString(), "Teal");
        look = LiveAfter(*window, &VelmoDialog::Redo);
        QCoreApplication::processEvents();
        EXPECT_EQ(FrameLayers(), burnt);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(missingPictures, QStringList{privatePhoto});
    MultipleLayers frames;
    frames.SetValueWithText(FrameLayers());
    ASSERT_EQ(frames.Count(), 1);
    EXPECT_FALSE(frames.GetLayer(0)->IsVisible());
}

// A photo's stored look is no safer than a look file: a picture it may not
// name is switched off when the photo is shown, and the user is told why. The switch changes that
// photo's look only, though other photos with looks of their own are selected too.
TEST_F(VelmoCommandsTest, APhotosStoredLookMayNotNameAPictureOutsideTheDataFolders) {
    Open();
    QList<int> const ids = Queue(Photos(2));
    WaitUntilSettled(*window);
    QString const privatePhoto = Photos(1, "private").first();
    FilterParametersMap own = host.GetParametersMap(ids[0]);
    own.map.insert(kFilmLook, "Teal");
    host.SetParametersMap(ids[0], own);
    own = host.GetParametersMap(ids[0]);
    FilterParametersMap look = host.GetParametersMap(ids[1]);
    look.map.insert(kFilmLook, "Velvet");
    look.map.insert("LLly"_key, "1*^*0*^*0*^*" + privatePhoto + "*^*2*^*0*^*1*^*1*^*0*^*0");
    host.SetParametersMap(ids[1], look);
    look = host.GetParametersMap(ids[1]);
    window->LayerPictures()->Report().SetReport(nullptr);
    framework_test::ShownBox shown;
    framework_test::NoteNextMessageBox(shown, velmo::test::OutputPath("velmo_layer_refused.png"));
    SelectRows({0});
    Strip().SetCurrentRow(1, QItemSelectionModel::Select, true, false, false);
    ASSERT_EQ(host.GetCurrentFile(), ids[1]);
    ASSERT_EQ(Strip().selectedItems().size(), 2);
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }));
    WaitUntilSettled(*window);
    EXPECT_EQ(shown.text, "Layer file [" + privatePhoto +
                              "] lies outside Velmo's data folders. Disabling this layer.");
    EXPECT_EQ(shown.title, "Velmo");
    FilterParametersMap switched = host.GetParametersMap(ids[1]);
    MultipleLayers leaks;
    leaks.SetValueWithText(switched.map.take("LLly"_key).toString());
    ASSERT_EQ(leaks.Count(), 1);
    EXPECT_FALSE(leaks.GetLayer(0)->IsVisible());
    EXPECT_EQ(pGenFilter->currentParameters.map.value("LLly"_key).toString(),
              leaks.GetValueAsText());
    look.map.remove("LLly"_key);
    EXPECT_EQ(switched.map.value(kFilmLook).toString(), "Velvet");
    EXPECT_TRUE(switched.map == look.map) << "the rest of its look is kept";
    FilterParametersMap const other = host.GetParametersMap(ids[0]);
    EXPECT_EQ(other.map.value(kFilmLook).toString(), "Teal");
    EXPECT_TRUE(other.map == own.map) << "the other photo keeps its own look";
}

// A file in a data folder that is no picture (damaged, or of no kind a
// picture is) is switched off as well when its photo is shown, and said to be
// unreadable, not missing.
TEST_F(VelmoCommandsTest, ALayerFileThatIsNoPictureIsSwitchedOffWithItsReason) {
    Open();
    QList<int> const ids = Queue(Photos(2));
    WaitUntilSettled(*window);
    QString const user = qEnvironmentVariable("XDG_DATA_HOME") + "/Tarnwick/Velmo";
    ASSERT_TRUE(QDir().mkpath(user));
    QString const broken = user + "/Broken Leak.jpg";
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\xFF\xD8\xFF\xE0 cut short", 14));
    file.close();
    FilterParametersMap look = host.GetParametersMap(ids[1]);
    look.map.insert("LLly"_key, "1*^*0*^*0*^*" + broken + "*^*2*^*0*^*1*^*1*^*0*^*0");
    host.SetParametersMap(ids[1], look);
    window->LayerPictures()->Report().SetReport(nullptr);
    framework_test::ShownBox shown;
    framework_test::NoteNextMessageBox(shown,
                                       velmo::test::OutputPath("velmo_layer_unreadable.png"));
    Strip().SetCurrentRow(1, QItemSelectionModel::ClearAndSelect, true, false, false);
    ASSERT_EQ(host.GetCurrentFile(), ids[1]);
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }));
    WaitUntilSettled(*window);
    EXPECT_EQ(shown.text,
              "Layer file [" + broken + "] cannot be read as a picture. Disabling this layer.");
    MultipleLayers leaks;
    leaks.SetValueWithText(host.GetParametersMap(ids[1]).map.value("LLly"_key).toString());
    ASSERT_EQ(leaks.Count(), 1);
    EXPECT_FALSE(leaks.GetLayer(0)->IsVisible());
}

TEST_F(VelmoCommandsTest, ALookChosenInTheStripsReachesEverySelectedPhoto) {
    RecordOutput(VelmoOutput::SaveToDisk, true);
    Open();
    QList<int> const ids = Queue(Photos(3));
    // A save of every photo leaves nothing unsaved.
    Click(CameraWindow::SaveToDisk);
    ASSERT_FALSE(window->HasUnsavedChanges());
    FilterParametersMap const before = host.GetParametersMap(ids[1]);

    SelectRows({0, 2});
    QTreeWidgetItem* const teal = FactoryLook(*window, "Film", "Teal");
    ASSERT_NE(teal, nullptr);
    ChooseInStrip(*window, teal);
    // The other strips may answer the new look by loading one of theirs.
    EXPECT_NE(FactoryTree(*window)->currentItem(), nullptr);
    FilterParametersMap const look = pGenFilter->currentParameters;
    EXPECT_EQ(look.map.value(kFilmLook).toString(), "Teal");
    EXPECT_EQ(host.GetParametersMap(ids[0]).map, look.map);
    EXPECT_EQ(host.GetParametersMap(ids[2]).map, look.map);
    EXPECT_EQ(host.GetParametersMap(ids[1]).map, before.map);
    EXPECT_TRUE(window->HasUnsavedChanges());
}

TEST_F(VelmoCommandsTest, AStripChoiceWithoutALookLoadsNothingButCountsAsAChange) {
    RecordOutput(VelmoOutput::SaveToDisk, true);
    Open();
    Queue(Photos(1));
    Click(CameraWindow::SaveToDisk);
    ChooseInStrip(*window, FactoryLook(*window, "Film", "Teal"));
    Click(CameraWindow::SaveToDisk);
    FilterParametersMap const look = pGenFilter->currentParameters;

    ChooseInStrip(*window, nullptr);
    SettingsTreeWidget* const tree = FactoryTree(*window);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->currentItem(), nullptr);
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    EXPECT_EQ(pGenFilter->currentParameters.map, look.map);
    EXPECT_TRUE(window->HasUnsavedChanges());
}

// Photos keep the look they have while the user only opens and browses
// them: the factory default names no look of any strip, and neither the
// strips nor the window choose one in its place.
TEST_F(VelmoCommandsTest, OpeningAndBrowsingPhotosLeavesTheirLooksAlone) {
    Open();
    window->show();
    // Photos arrive once the window has loaded its starting look.
    SettingsTreeWidget* const tree = FactoryTree(*window);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(velmo::test::WaitUntil(
        [tree] { return tree->currentItem() && tree->currentItem()->text(0) == "Neutral"; }));
    QList<int> const ids = Queue(Photos(3));
    ASSERT_EQ(host.GetCurrentFile(), ids[0]);
    QMap<int, FilterParametersMap> before;
    for (int const id : ids) before.insert(id, host.GetParametersMap(id));
    FilterParameters const first(before[ids[0]]);
    ASSERT_EQ(first.GetParameter<QString>(kFilmLook), "Neutral");
    auto const look = [](FilterParametersMap const& set) {
        FilterParameters const named(set);
        return (named.GetParameter<QString>(kFilmLook) + " / " +
                named.GetParameter<QString>("PSln"_key) + " / " +
                named.GetParameter<QString>("PSfr"_key))
            .toStdString();
    };
    auto const unchanged = [&] {
        for (int const id : ids) {
            FilterParametersMap const now = host.GetParametersMap(id);
            EXPECT_TRUE(now.map == before[id].map) << id << " became " << look(now);
        }
        EXPECT_TRUE(pGenFilter->currentParameters.map == before[host.GetCurrentFile()].map)
            << "the live look became " << look(pGenFilter->currentParameters);
        for (int g = 0; g < PartialSettingsThumbnailsWidget::kGroupCount; ++g) {
            EXPECT_EQ(window->LookStrips()
                          ->GetGroup(PartialSettingsThumbnailsWidget::Group(g))
                          .strip->currentRow(),
                      -1)
                << g;
        }
    };
    // What the photos' arrival set going in the look tree settles first.
    auto const settled = [tree] { return !tree->SelectionPending(); };
    ASSERT_TRUE(velmo::test::WaitUntil(settled));
    unchanged();
    for (CameraWindow::Button const step :
         {CameraWindow::NextPhoto, CameraWindow::NextPhoto, CameraWindow::PreviousPhoto,
          CameraWindow::PreviousPhoto, CameraWindow::NextPhoto}) {
        Click(step);
        ASSERT_TRUE(velmo::test::WaitUntil(settled));
        SCOPED_TRACE(host.GetCurrentFile());
        unchanged();
    }
    EXPECT_EQ(host.GetCurrentFile(), ids[1]);
}

// Four photos change: the current one, which also becomes the live look, and
// the three selected ones, each with a look of its own; every one keeps its
// own double exposure.
TEST_F(VelmoCommandsTest, ARandomLookChangesTheCurrentAndTheSelectedPhotos) {
    RecordOutput(VelmoOutput::SaveToDisk, true);
    Open();
    // Nothing happens while the queue is empty.
    Click(CameraWindow::Random);
    QList<int> const ids = Queue(Photos(5));
    Strip().SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, false, false);
    SelectRows({0, 2});
    prompts.chosenFiles = Photos(1, "pictures");
    Click(CameraWindow::DoubleExposure);
    QString const pictureLayers = StoredLayers(ids[2]);
    ASSERT_NE(pictureLayers, MultipleLayers().GetValueAsText());
    Click(CameraWindow::SaveToDisk);
    ASSERT_FALSE(window->HasUnsavedChanges());
    QMap<int, FilterParametersMap> before;
    for (int const id : ids) before.insert(id, host.GetParametersMap(id));

    SelectRows({1, 2, 3});
    Click(CameraWindow::Random);
    EXPECT_EQ(host.GetParametersMap(ids[0]).map, pGenFilter->currentParameters.map);
    for (int const changed : {0, 1, 2, 3}) {
        EXPECT_NE(host.GetParametersMap(ids[changed]).map, before[ids[changed]].map) << changed;
    }
    EXPECT_EQ(host.GetParametersMap(ids[4]).map, before[ids[4]].map);
    EXPECT_EQ(StoredLayers(ids[0]), before[ids[0]].map.value(kDoubleExposure).toString());
    EXPECT_EQ(StoredLayers(ids[2]), pictureLayers);
    EXPECT_EQ(StoredLayers(ids[3]), before[ids[3]].map.value(kDoubleExposure).toString());
    // The current photo's double exposure button follows its kept layers.
    EXPECT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());
    EXPECT_TRUE(window->HasUnsavedChanges());
}

// The current photo and two selected ones, each with a double exposure of
// its own picture: every random look keeps each photo's own, even when a
// control answers the current photo's new look.
TEST_F(VelmoCommandsTest, ARandomLookKeepsEachSelectedPhotosOwnDoubleExposure) {
    Open();
    AnsweringControl answering;
    window->RegisterParameterControl(&answering);
    QList<int> const ids = Queue(Photos(3));
    QStringList const pictures = Photos(3, "pictures");
    for (int i = 0; i < 3; ++i) {
        // As the double exposure button gives them.
        AllowChosenLayerPicture(pictures[i]);
        FilterParametersMap look = host.GetParametersMap(ids[i]);
        look.map.insert(kDoubleExposure, DoubleExposureLayers(QStringList{pictures[i]}));
        host.SetParametersMap(ids[i], look);
    }
    Strip().SetCurrentRow(1, QItemSelectionModel::ClearAndSelect, true, false, false);
    Strip().SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, true, false, false);
    ASSERT_EQ(host.GetCurrentFile(), ids[0]);
    ASSERT_EQ(LiveLayers(), DoubleExposureLayers(QStringList{pictures[0]}));
    SelectRows({1, 2});

    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        window->LookStrips()->SeedRandomLooks(seed);
        Click(CameraWindow::Random);
        EXPECT_EQ(LiveLayers(), DoubleExposureLayers(QStringList{pictures[0]}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(StoredLayers(ids[i]), DoubleExposureLayers(QStringList{pictures[i]})) << i;
    }
}

// A random look is a change of look like any other: undo brings back the
// look before it, redo the random look.
TEST_F(VelmoCommandsTest, ARandomLookIsAStepOfUndoAndRedo) {
    Open();
    Queue(Photos(1));
    ChooseInStrip(*window, FactoryLook(*window, "Film", "Teal"));
    QMap<int, QVariant> const teal = pGenFilter->currentParameters.map;
    ASSERT_EQ(teal.value(kFilmLook).toString(), "Teal");
    window->LookStrips()->SeedRandomLooks(7);
    Click(CameraWindow::Random);
    QMap<int, QVariant> const random = pGenFilter->currentParameters.map;
    ASSERT_NE(random, teal);

    QMap<int, QVariant> look = LiveAfter(*window, &VelmoDialog::Undo);
    EXPECT_TRUE(look == teal) << LookName(look);
    look = LiveAfter(*window, &VelmoDialog::Redo);
    EXPECT_TRUE(look == random) << LookName(look) << " for " << LookName(random);
    look = LiveAfter(*window, &VelmoDialog::Undo);
    EXPECT_TRUE(look == teal) << LookName(look);
}

// A double exposure changes the look as a look from the strips does: undo
// takes it away and redo brings it back; undoing a later random look comes
// back to the look with the double exposure; taking it away is undone too.
TEST_F(VelmoCommandsTest, ADoubleExposureIsAStepOfUndoAndRedo) {
    Open();
    Queue(Photos(1));
    WaitUntilSettled(*window);
    ChooseInStrip(*window, FactoryLook(*window, "Film", "Teal"));
    QMap<int, QVariant> const teal = pGenFilter->currentParameters.map;
    prompts.chosenFiles = Photos(1, "pictures");
    Click(CameraWindow::DoubleExposure);
    QString const layers = LiveLayers();
    ASSERT_NE(layers, MultipleLayers().GetValueAsText());
    QMap<int, QVariant> const doubled = pGenFilter->currentParameters.map;

    QMap<int, QVariant> look = LiveAfter(*window, &VelmoDialog::Undo);
    EXPECT_TRUE(look == teal) << LookName(look);
    EXPECT_FALSE(Button(CameraWindow::DoubleExposure)->isChecked());
    look = LiveAfter(*window, &VelmoDialog::Redo);
    EXPECT_EQ(LiveLayers(), layers);
    EXPECT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());

    window->LookStrips()->SeedRandomLooks(7);
    Click(CameraWindow::Random);
    ASSERT_NE(pGenFilter->currentParameters.map.value(kFilmLook), teal.value(kFilmLook));
    look = LiveAfter(*window, &VelmoDialog::Undo);
    EXPECT_TRUE(look == doubled) << LookName(look);
    EXPECT_EQ(LiveLayers(), layers);

    Click(CameraWindow::DoubleExposure);
    ASSERT_EQ(LiveLayers(), MultipleLayers().GetValueAsText());
    LiveAfter(*window, &VelmoDialog::Undo);
    EXPECT_EQ(LiveLayers(), layers);
    EXPECT_TRUE(Button(CameraWindow::DoubleExposure)->isChecked());
    EXPECT_EQ(prompts.beeps, 0);
}

// Ctrl+L brings back the look the window stored last with the title it had:
// a look from the strips reads without " (modified)", one with a double
// exposure with it. Storing the look leaves the live title as it was.
TEST_F(VelmoCommandsTest, TheLastLookComesBackWithTheTitleItHad) {
    Open();
    Queue(Photos(1));
    WaitUntilSettled(*window);
    prompts.chosenFiles = Photos(1, "pictures");
    for (bool const doubleExposure : {false, true}) {
        ChooseInStrip(*window, FactoryLook(*window, "Film", "Teal"));
        if (doubleExposure) Click(CameraWindow::DoubleExposure);
        QString const title = window->windowTitle();
        ASSERT_EQ(title.endsWith(" (modified)"), doubleExposure) << title.toStdString();
        QMap<int, QVariant> const stored = pGenFilter->currentParameters.map;
        window->SaveSettings(true);
        window->UpdateWindowTitle();
        EXPECT_EQ(window->windowTitle(), title);

        ChooseInStrip(*window, FactoryLook(*window, "Film", "Faded"));
        window->LoadLastSettings();
        WaitUntilSettled(*window);
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_EQ(pGenFilter->currentParameters.map.value(kFilmLook).toString(), "Teal");
        EXPECT_EQ(LiveLayers(), stored.value(kDoubleExposure).toString());
    }
}

// Each new photo gets the strips' next random look, drawn for it alone,
// without a double exposure.
TEST_F(VelmoCommandsTest, NewPhotosGetARandomLookWhenTheUserChoseSo) {
    QSettings().setValue("FilterDialog/Randomize Initial Parameters", true);
    Open();
    ASSERT_TRUE(window->RandomizeAction()->isChecked());
    PartialSettingsThumbnailsWidget& strips = *window->LookStrips();
    QMap<int, QVariant> const liveLook = pGenFilter->currentParameters.map;
    constexpr int kSeed = 2026;
    strips.SeedRandomLooks(kSeed);
    QList<QMap<int, QVariant>> drawn;
    for (int i = 0; i < 3; ++i) {
        FilterParametersMap look = strips.GenerateRandomFullParametersMap();
        look.map.insert(kDoubleExposure, MultipleLayers().GetValueAsText());
        drawn << look.map;
    }
    strips.SeedRandomLooks(kSeed);
    QList<int> const ids = Queue(Photos(3));
    QSet<QString> looks;
    for (int i = 0; i < ids.size(); ++i) {
        FilterParameters const given = host.GetParametersMap(ids[i]);
        EXPECT_EQ(given.map, drawn[i]) << i;
        EXPECT_NE(given.map, liveLook) << i;
        looks.insert(given.GetParameter<QString>(kFilmLook) +
                     given.GetParameter<QString>("PSln"_key) +
                     given.GetParameter<QString>("PSfr"_key));
    }
    // Independent draws: with this seed the three looks differ.
    EXPECT_EQ(looks.size(), 3);
}

}  // namespace
}  // namespace velmo_window_test

#include "VelmoLooksTest.moc"
