#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "dialog/CheckboxControl.h"
#include "dialog/CustomSlider.h"
#include "dialog/IntSliderControl.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "framework/support/ModalBoxes.h"
#include "panels/LayerCompositionControl.h"
#include "panels/MissingLayerPictures.h"
#include "panels/PanelsTestSupport.h"
#include "support/LayerListTexts.h"
#include "support/OpenedFiles.h"
#include "support/PoolThreads.h"
#include "support/WaitUntil.h"

namespace {

using namespace panels_test;

constexpr int kLayersKey = "TFly"_key;

struct LayerSpec {
    QString file;
    bool visible = true;
    int blend = SingleLayer::kNormal;
    float opacity = 1.0f;
};

QString LayerListText(std::vector<LayerSpec> const& specs, int current) {
    MultipleLayers list;
    for (LayerSpec const& spec : specs) {
        auto const& layer = list.GetLayer(list.AddNewLayer());
        layer->SetFilename(spec.file);
        layer->SetVisible(spec.visible);
        layer->SetBlendMode(spec.blend);
        layer->SetOpacity(spec.opacity);
    }
    list.SetCurrentIndex(current);
    return list.GetValueAsText();
}

MultipleLayers ReadList(QString const& text) {
    MultipleLayers list;
    list.SetValueWithText(text);
    return list;
}

// A shared data folder whose factory textures folder holds three pictures
// and a note, with a picture beside the textures folder and one elsewhere.
class LayerControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shared.isValid() && elsewhere.isValid());
        QDir const root(shared.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("Tarnwick/Velmo/Textures")));
        textures = root.filePath(QStringLiteral("Tarnwick/Velmo/Textures"));
        for (char const* name : {"burnt.JPG", "Amber.png", "Coffee.Stains.jpeg"})
            WritePicture(QDir(textures).filePath(QString::fromLatin1(name)));
        QFile note(QDir(textures).filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        WritePicture(root.filePath(QStringLiteral("Tarnwick/Velmo/Beside.png")));
        outside = QDir(elsewhere.path()).filePath(QStringLiteral("Exposure.png"));
        WritePicture(outside);
        scope.emplace(shared.path());
    }

    static void WritePicture(QString const& path) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        ASSERT_TRUE(picture.save(path, "PNG"));
    }

    // Writes a noisy JPEG, Whole.jpg, and its first half, Cut.jpg, into the
    // textures folder: a damaged picture whose header reads. Answers the
    // whole file's bytes.
    QByteArray WriteCutPicture() const {
        QImage picture(320, 240, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x * y, x, y * 3));
        }
        QString const whole = QDir(textures).filePath(QStringLiteral("Whole.jpg"));
        EXPECT_TRUE(picture.save(whole, "JPG", 90));
        QFile file(whole);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const bytes = file.readAll();
        QFile cut(QDir(textures).filePath(QStringLiteral("Cut.jpg")));
        EXPECT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
        return bytes;
    }

    // A control that records what it sends and the pictures it reports.
    std::unique_ptr<LayerCompositionControl> MakeControl() {
        auto control = std::make_unique<LayerCompositionControl>(kLayersKey);
        QObject::connect(control.get(), &ParameterControl::ValueChanged,
                         [this](int key, QVariant v) {
                             EXPECT_EQ(key, kLayersKey);
                             sent.push_back(v.toString());
                             entries.push_back("value");
                         });
        QObject::connect(control.get(), &LayerCompositionControl::AddUndoStep,
                         [this] { entries.push_back("undo"); });
        control->SetMissingPictureReport(
            [this](QWidget*, QString const& name) { reported.push_back(name); });
        return control;
    }

    void Clear() {
        sent.clear();
        entries.clear();
        reported.clear();
    }

    QTemporaryDir shared;
    QTemporaryDir elsewhere;
    QString textures;
    QString outside;
    std::optional<framework_test::LiveFilterScope> scope;
    std::vector<QString> sent;
    std::vector<std::string> entries;
    std::vector<QString> reported;
};

QStringList ItemTexts(QComboBox const* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

TEST_F(LayerControlTest, ListsThePicturesOfTheTexturesFolderByName) {
    auto const control = MakeControl();
    QComboBox const* const files = control->FileCombo();
    EXPECT_EQ(ItemTexts(files), (QStringList{"Amber", "burnt", "Coffee"}));
    EXPECT_EQ(files->itemData(2).toString(), "Coffee.Stains.jpeg");
    EXPECT_EQ(ItemTexts(control->BlendCombo()),
              (QStringList{"Normal", "Multiply", "Screen", "Overlay"}));
    EXPECT_EQ(ItemTexts(control->ResizeCombo()), (QStringList{"Unconstrained", "No Rotate"}));
    EXPECT_EQ(ItemTexts(control->LayerCombo()), QStringList{"New Layer"});
    EXPECT_EQ(control->Layers().Count(), 1);
    // Before any value the rows show a new layer: no picture, full opacity.
    EXPECT_EQ(files->currentIndex(), -1);
    EXPECT_EQ(control->OpacitySlider()->Slider()->value(), 100);
    EXPECT_FALSE(control->VisibleBox()->CheckBox()->isChecked());
    EXPECT_EQ(control->BlendCombo()->currentText(), "Normal");
    EXPECT_TRUE(entries.empty());
}

TEST(LayerControlWithoutTexturesFolder, ListsNoPictures) {
    ASSERT_EQ(pGenFilter, nullptr);
    // The pictures of the current folder are not the textures folder's.
    QTemporaryDir current;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QDir(current.path()).filePath(QStringLiteral("Stray.png"))));
    QString const before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    LayerCompositionControl const control(kLayersKey);
    QDir::setCurrent(before);
    EXPECT_EQ(control.FileCombo()->count(), 0);
}

// A relative name is looked up inside the textures folder. An absolute name
// is taken under the data folders or when the user chose the picture in the
// program; any other, as a setting file from anywhere may give it, gets the
// message of a missing picture, and so does a named pipe, at once.
TEST_F(LayerControlTest, APictureNameIsLookedUpInsideTheTexturesFolderOrTheDataFolders) {
    QString const chosen = QDir(elsewhere.path()).filePath(QStringLiteral("Chosen.png"));
    WritePicture(chosen);
    AllowChosenLayerPicture(chosen);
    QString const pipe = QDir(textures).filePath(QStringLiteral("Pipe.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct {
        QString name;
        bool found;
    } const cases[] = {
        {QStringLiteral("Amber.png"), true},
        {QDir(shared.path()).absoluteFilePath(QStringLiteral("Tarnwick/Velmo/Beside.png")), true},
        {chosen, true},
        {outside, false},
        {QStringLiteral("Missing.png"), false},
        {QStringLiteral("../Beside.png"), false},
        {QStringLiteral("sub/../../Beside.png"), false},
        {QDir(textures).filePath(QStringLiteral("Gone.png")), false},
        {QStringLiteral("Pipe.png"), false},
        {pipe, false},
    };
    for (auto const& c : cases) {
        auto const control = MakeControl();
        Clear();
        control->SetValueWithKey(kLayersKey,
                                 LayerListText({{c.name, true, SingleLayer::kScreen}}, 0));
        // Nothing is asked of the user while the value is being shown.
        EXPECT_TRUE(reported.empty()) << c.name.toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(reported, c.found ? std::vector<QString>{} : std::vector<QString>{c.name})
            << c.name.toStdString();

        EXPECT_EQ(control->FileCombo()->currentData().toString(), c.name);
        EXPECT_EQ(control->VisibleBox()->CheckBox()->isChecked(), c.found);
        ASSERT_FALSE(sent.empty());
        MultipleLayers const last = ReadList(sent.back());
        ASSERT_EQ(last.Count(), 1);
        EXPECT_EQ(last.GetLayer(0)->GetFilename(), c.name);
        EXPECT_EQ(last.GetLayer(0)->IsVisible(), c.found) << c.name.toStdString();
        EXPECT_EQ(last.GetLayer(0)->GetBlendMode(), SingleLayer::kScreen);
    }
}

TEST_F(LayerControlTest, ChoosingNewLayerAppendsAnInvisibleLayerWithoutAPicture) {
    auto const control = MakeControl();
    control->SetValueWithKey(
        kLayersKey,
        LayerListText({{"Amber.png", true, SingleLayer::kMultiply, 0.5f}, {"burnt.JPG"}}, 0));
    EXPECT_EQ(control->OpacitySlider()->Slider()->value(), 50);
    EXPECT_EQ(control->BlendCombo()->currentText(), "Multiply");
    Clear();

    QComboBox* const layersCombo = control->LayerCombo();
    emit layersCombo->activated(layersCombo->findData(-1));
    EXPECT_EQ(ItemTexts(layersCombo), (QStringList{"Layer 0", "Layer 1", "Layer 2", "New Layer"}));
    EXPECT_EQ(layersCombo->currentIndex(), 2);
    EXPECT_EQ(control->OpacitySlider()->Slider()->value(), 100);
    EXPECT_FALSE(control->VisibleBox()->CheckBox()->isChecked());
    EXPECT_EQ(control->BlendCombo()->currentText(), "Normal");
    EXPECT_EQ(control->ResizeCombo()->currentText(), "Unconstrained");
    EXPECT_EQ(control->FileCombo()->currentText(), "");
    ASSERT_FALSE(sent.empty());
    MultipleLayers const last = ReadList(sent.back());
    ASSERT_EQ(last.Count(), 3);
    EXPECT_EQ(last.GetCurrentIndex(), 2);
    EXPECT_FALSE(last.GetLayer(2)->IsVisible());
    EXPECT_TRUE(last.GetLayer(0)->IsVisible());

    // Back to the first layer: its rows come back.
    emit layersCombo->activated(0);
    EXPECT_EQ(control->FileCombo()->currentText(), "Amber");
    EXPECT_EQ(control->OpacitySlider()->Slider()->value(), 50);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reported.empty());
}

TEST_F(LayerControlTest, EveryChangeIsSentWithAnUndoStep) {
    auto const control = MakeControl();
    control->SetValueWithKey(kLayersKey, LayerListText({{"Amber.png"}}, 0));
    Clear();

    control->FileCombo()->setCurrentIndex(control->FileCombo()->findData("burnt.JPG"));
    ASSERT_EQ(entries, (std::vector<std::string>{"value", "undo"}));
    EXPECT_EQ(ReadList(sent.back()).GetLayer(0)->GetFilename(), "burnt.JPG");
    // A PNG named .JPG is a picture: its layer stays shown.
    EXPECT_TRUE(ReadList(sent.back()).GetLayer(0)->IsVisible());

    Clear();
    control->ResizeCombo()->setCurrentIndex(1);
    control->VisibleBox()->CheckBox()->click();
    ASSERT_EQ(entries, (std::vector<std::string>{"value", "undo", "value", "undo", "undo"}));
    EXPECT_EQ(ReadList(sent.back()).GetLayer(0)->GetResizeMode(), SingleLayer::kNoRotate);
    EXPECT_FALSE(ReadList(sent.back()).GetLayer(0)->IsVisible());

    Clear();
    for (int v = 99; v >= 50; --v) control->OpacitySlider()->Slider()->setValue(v);
    EXPECT_EQ(entries.size(), 100u);
    EXPECT_EQ(entries.back(), "undo");
    EXPECT_FLOAT_EQ(ReadList(sent.back()).GetLayer(0)->GetOpacity(), 0.5f);
}

TEST_F(LayerControlTest, AnEmptyListLeavesOnlyNewLayerAndChangesNothing) {
    auto const control = MakeControl();
    control->SetValueWithKey(kLayersKey, LayerListText({{"Amber.png"}}, 0));
    Clear();
    control->SetValueWithKey(kLayersKey, QStringLiteral("0"));
    EXPECT_EQ(ItemTexts(control->LayerCombo()), QStringList{"New Layer"});
    EXPECT_EQ(control->FileCombo()->currentText(), "Amber");
    control->BlendCombo()->setCurrentIndex(2);
    control->OpacitySlider()->Slider()->setValue(10);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(control->Layers().Count(), 0);
}

// The text of `count` visible layers of one picture, the last one current.
QString LayersOfOnePicture(int count) {
    return velmo::test::LayerListTextOf(count, count - 1, [](int) {
        return velmo::test::LayerItems{"Amber.png", 2, "0.5"};
    });
}

// The control builds a list up to the most layers a list holds, and no
// further: its New Layer item then says so and cannot be chosen. A value of
// more layers shows the first ones.
TEST_F(LayerControlTest, AFullListOffersNoNewLayerAndSaysSo) {
    constexpr int kMost = MultipleLayers::kMaximumLayers;
    auto const control = MakeControl();
    QComboBox* const layersCombo = control->LayerCombo();
    auto const* const items = qobject_cast<QStandardItemModel const*>(layersCombo->model());
    control->SetValueWithKey(kLayersKey, LayersOfOnePicture(kMost - 1));
    EXPECT_EQ(layersCombo->itemText(kMost - 1), "New Layer");
    EXPECT_TRUE(items->item(kMost - 1)->isEnabled());
    Clear();

    emit layersCombo->activated(layersCombo->findData(-1));
    EXPECT_EQ(control->Layers().Count(), kMost);
    ASSERT_EQ(layersCombo->count(), kMost + 1);
    EXPECT_EQ(layersCombo->currentIndex(), kMost - 1);
    EXPECT_EQ(layersCombo->itemText(kMost), "New Layer (64 layers at most)");
    EXPECT_FALSE(items->item(kMost)->isEnabled());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(ReadList(sent.back()).Count(), kMost);

    Clear();
    emit layersCombo->activated(kMost);
    EXPECT_EQ(control->Layers().Count(), kMost);
    EXPECT_EQ(control->Layers().GetCurrentIndex(), kMost - 1);
    EXPECT_TRUE(entries.empty());

    for (int count : {kMost + 1, 10000}) {
        control->SetValueWithKey(kLayersKey, LayersOfOnePicture(count));
        EXPECT_EQ(control->Layers().Count(), kMost) << count;
        EXPECT_EQ(layersCombo->count(), kMost + 1) << count;
        EXPECT_EQ(layersCombo->currentText(), QString("Layer %1").arg(kMost - 1)) << count;
        EXPECT_FALSE(items->item(kMost)->isEnabled()) << count;
    }

    control->resize(290, control->sizeHint().height());
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    EXPECT_TRUE(control->grab().save(OutputPath(QStringLiteral("layer_composition_full.png"))));
    layersCombo->showPopup();
    QWidget* const popup = layersCombo->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The end of the list, where the New Layer item is.
    layersCombo->view()->scrollToBottom();
    EXPECT_TRUE(popup->grab().save(OutputPath(QStringLiteral("layer_composition_full_list.png"))));
    layersCombo->hidePopup();
}

// The box says why a picture is switched off: a name with nothing behind it
// does not exist, a name outside the data folders is refused as such, and a
// file that is no picture (damaged, empty, a header alone) cannot be read.
TEST_F(LayerControlTest, ThePictureSwitchedOffIsToldWhy) {
    auto const write = [this](char const* name, QByteArray const& bytes) {
        QFile file(QDir(textures).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("Garbage.png", "no picture in here");
    write("Empty.png", QByteArray());
    write("Header.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    QString const missing = QStringLiteral("Layer file [%1] does not exist. Disabling this layer.");
    QString const refused =
        QStringLiteral("Layer file [%1] lies outside Velmo's data folders. Disabling this layer.");
    QString const unreadable =
        QStringLiteral("Layer file [%1] cannot be read as a picture. Disabling this layer.");
    struct {
        QString name;
        QString text;
        char const* picture;
    } const cases[] = {
        {QStringLiteral("Gone.png"), missing, nullptr},
        {outside, refused, "layer_refused_picture_box.png"},
        {QStringLiteral("../Beside.png"), refused, nullptr},
        {QStringLiteral("Garbage.png"), unreadable, "layer_unreadable_picture_box.png"},
        {QStringLiteral("Empty.png"), unreadable, nullptr},
        {QStringLiteral("Header.png"), unreadable, nullptr},
    };
    for (auto const& c : cases) {
        auto const control = MakeControl();
        control->SetMissingPictureReport(nullptr);
        framework_test::ShownBox shown;
        framework_test::NoteNextMessageBox(
            shown, c.picture ? OutputPath(QString::fromLatin1(c.picture)) : QString());
        control->SetValueWithKey(kLayersKey, LayerListText({{c.name}}, 0));
        ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }))
            << c.name.toStdString();
        EXPECT_EQ(shown.text, c.text.arg(c.name));
        EXPECT_EQ(shown.title, "Velmo");
        EXPECT_EQ(shown.format, Qt::PlainText);
        EXPECT_FALSE(ReadList(sent.back()).GetLayer(0)->IsVisible()) << c.name.toStdString();
    }
}

// A damaged picture whose name leads to a file passes the window's check;
// the full check, off the window's thread, finds it and its layer is
// switched off then, with the words.
TEST_F(LayerControlTest, ADamagedPictureIsSwitchedOffWhenItsFullCheckEnds) {
    WriteCutPicture();
    ASSERT_EQ(LayerPictureNameFaultOf(textures + "/", QStringLiteral("Cut.jpg")),
              LayerPictureFault::kNone);

    auto const control = MakeControl();
    control->SetValueWithKey(kLayersKey, LayerListText({{"Amber.png"}}, 0));
    Clear();
    control->FileCombo()->setCurrentIndex(control->FileCombo()->findText(QStringLiteral("Cut")));
    ASSERT_FALSE(sent.empty());
    EXPECT_TRUE(ReadList(sent.front()).GetLayer(0)->GetFilename() == QStringLiteral("Cut.jpg"));
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !reported.empty(); }));
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("Cut.jpg")});
    EXPECT_FALSE(ReadList(sent.back()).GetLayer(0)->IsVisible());
    EXPECT_FALSE(control->VisibleBox()->CheckBox()->isChecked());
}

// The window's thread opens no layer picture, so that a picture on a slow
// disk cannot hold the window: neither the control, when a picture is
// chosen, nor the check of the lists a look brings reads one, header or
// pixels, even of a picture that is damaged or too large. Those are found by
// the full checks, off the window's thread, and their layers switched off
// then.
TEST_F(LayerControlTest, TheWindowsThreadOpensNoLayerPicture) {
    QByteArray const bytes = WriteCutPicture();
    // A picture followed by more bytes than a layer picture's file may have.
    QFile big(QDir(textures).filePath(QStringLiteral("Big.jpg")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(bytes);
    ASSERT_TRUE(big.resize(qint64{1} << 30));
    big.close();

    auto const control = MakeControl();
    QWidget window;
    LayerPictureCheck check(&window, {kLayersKey});
    QList<QString> switchedOff;
    check.Report().SetReport([&](QWidget*, QString const& name) { switchedOff << name; });
    velmo::test::OpenedFiles opened(textures);
    ASSERT_TRUE(opened.Watching());
    {
        velmo::test::HeldPool held;
        control->SetValueWithKey(kLayersKey, LayerListText({{"Amber.png"}}, 0));
        Clear();
        for (QString const& name : {QStringLiteral("Cut"), QStringLiteral("Big")}) {
            control->FileCombo()->setCurrentIndex(control->FileCombo()->findText(name));
        }
        check.SetValueWithKey(kLayersKey,
                              LayerListText({{"Amber.png"}, {"Cut.jpg"}, {"Big.jpg"}}, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(opened.Since(), QStringList());
        EXPECT_TRUE(reported.empty());
        EXPECT_TRUE(switchedOff.empty());
    }
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return switchedOff.size() == 2; }));
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return reported.size() == 1; }));
    EXPECT_EQ(reported, std::vector<QString>{QStringLiteral("Big.jpg")});
    std::sort(switchedOff.begin(), switchedOff.end());
    EXPECT_EQ(switchedOff, QList<QString>({QStringLiteral("Big.jpg"), QStringLiteral("Cut.jpg")}));
    // The watch sees what the full checks opened.
    QStringList const read = opened.Since();
    EXPECT_TRUE(read.contains(QStringLiteral("Cut.jpg")) &&
                read.contains(QStringLiteral("Big.jpg")))
        << read.join(' ').toStdString();
}

// A look that names many pictures that cannot be used brings one box that
// names them all.
TEST_F(LayerControlTest, ManyPicturesSwitchedOffAtOnceAreToldInOneBox) {
    framework_test::ShownBox shown;
    framework_test::NoteNextMessageBox(shown,
                                       OutputPath(QStringLiteral("layer_many_pictures_box.png")));
    QWidget window;
    MissingLayerPictureReport later(&window);
    for (int i = 0; i < 25; ++i) {
        later.Later(QStringLiteral("Gone %1.png").arg(i), LayerPictureFault::kMissing);
    }
    later.Later(outside, LayerPictureFault::kRefused);
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return !shown.text.isEmpty(); }));
    QStringList const lines = shown.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[0], "Layer file [Gone 0.png] does not exist. Disabling this layer.");
    EXPECT_EQ(lines[19], "Layer file [Gone 19.png] does not exist. Disabling this layer.");
    EXPECT_EQ(lines[20], "... and 6 more.");
}

TEST_F(LayerControlTest, IsDrawnWithItsMessageBox) {
    auto const control = MakeControl();
    control->SetValueWithKey(
        kLayersKey,
        LayerListText({{"Amber.png", true, SingleLayer::kOverlay, 0.75f}, {"burnt.JPG"}}, 0));
    control->resize(290, control->sizeHint().height());
    control->QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(control.get()));
    EXPECT_TRUE(control->grab().save(OutputPath(QStringLiteral("layer_composition_control.png"))));
    auto const box = MakeMissingLayerPictureBox(control.get(), QStringLiteral("Gone.png"),
                                                LayerPictureFault::kMissing);
    EXPECT_EQ(box->text(), "Layer file [Gone.png] does not exist. Disabling this layer.");
    EXPECT_EQ(box->standardButtons(), QMessageBox::Close);
    // The file name is shown as written.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->windowTitle(), "Velmo");
    box->adjustSize();
    EXPECT_TRUE(box->grab().save(OutputPath(QStringLiteral("layer_missing_picture_box.png"))));
}

}  // namespace
