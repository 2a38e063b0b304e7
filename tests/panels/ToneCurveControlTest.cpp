/*
 * Drives the tone curve editor through its canvas, boxes, sliders, files and eyedroppers, and
 * checks both the curve and what the editor reports to the dialog. A fixture ties the editor to a
 * log of its signals and to prompts that answer the file questions, so the tests can compare the
 * exact order of values and undo steps. Changes made by the user are expected to send values and
 * then one undo step, while values set by the dialog must send nothing. Curves are compared mostly
 * as text, one line per channel. Several tests also save pictures of the widgets.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>
#include <utility>
#include <vector>

#include "dialog/ComboNoWheel.h"
#include "dialog/CustomSlider.h"
#include "dialog/IntSliderControl.h"
#include "dialog/NumberBoxes.h"
#include "effects/FlattenedToneCurve.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "panels/CanvasBar.h"
#include "panels/ChannelItemDelegate.h"
#include "panels/ColorPickButton.h"
#include "panels/CurveCanvas.h"
#include "panels/PanelsTestSupport.h"
#include "panels/PreviewPixelSource.h"
#include "panels/ToneCurveControl.h"
#include "panels/ToneCurveFile.h"
#include "panels/ToneCurveFilePrompts.h"
#include "support/NamedPipe.h"

namespace {

using namespace panels_test;

// The position in this array is the channel number used throughout: in the log entries, in Channel
// and in the channel list.
constexpr int kKeys[4] = {"CErg"_key, "CEre"_key, "CEgr"_key, "CEbl"_key};
// In the texts the editor writes, the first number counts the points, four amounts follow, and the
// x y pairs come last. Here that is 2 points, four zero amounts, then 0 0 and 1 1. The second
// amount is the contrast.
QString const kIdentity[4] = {"RGBCurve: 2 0 0 0 0 0 0 1 1", "RedCurve: 2 0 0 0 0 0 0 1 1",
                              "GreenCurve: 2 0 0 0 0 0 0 1 1", "BlueCurve: 2 0 0 0 0 0 0 1 1"};

// What the editor told the dialog, in order: "value <key index>" or "undo".
struct EditorLog {
    // The slots capture this, so the log must stay at its address for as long as the editor can
    // emit.
    explicit EditorLog(ToneCurveControl& editor) {
        QObject::connect(&editor, &ParameterControl::ValueChanged, [this](int key, QVariant v) {
            // A key outside the array gives index 4, and "value 4" matches none of the expected
            // lists.
            int const index = int(std::find(std::begin(kKeys), std::end(kKeys), key) - kKeys);
            entries.push_back("value " + std::to_string(index));
            // Only value entries add a text here, so the indexes of values and entries part ways
            // after the first undo or preview entry.
            values.push_back(v.toString());
        });
        QObject::connect(&editor, &ToneCurveControl::AddUndoStep,
                         [this] { entries.push_back("undo"); });
        QObject::connect(&editor, &ToneCurveControl::ChangeShowOriginal,
                         [this](bool show) { entries.push_back(show ? "original" : "processed"); });
    }
    void Clear() {
        entries.clear();
        values.clear();
    }
    std::vector<std::string> entries;
    std::vector<QString> values;
};

using Entries = std::vector<std::string>;
Entries const kAllFourThenUndo = {"value 0", "value 1", "value 2", "value 3", "undo"};

// Answers the file questions in place of the user and keeps the messages.
class AnsweringPrompts : public ToneCurveFilePrompts {
public:
    // An empty name stands for a dialog the user cancelled.
    QString AskSaveFileName() override { return saveName; }
    QString AskOpenFileName() override { return openName; }
    void ShowError(QWidget*, QString const& message) override { errors.push_back(message); }

    QString saveName;
    QString openName;
    QStringList errors;
};

class ToneCurveControlTest : public testing::Test {
protected:
    // With these prompts in place Save and Load get their answers at once and no dialog waits for
    // a user.
    void SetUp() override { editor.SetFilePrompts(&prompts); }

    QString Channel(int ch) const { return editor.Curve().Flatten().GetCurveDataAsText(ch); }
    QString Path(QString const& name) const { return QDir(folder.path()).filePath(name); }

    ToneCurveControl editor;
    // Must follow editor, because members are built in the order of their declaration and the log
    // connects to a finished editor.
    EditorLog log{editor};
    AnsweringPrompts prompts;
    QTemporaryDir folder;
};

TEST_F(ToneCurveControlTest, StartsWithIdentityCurvesAndBlankBoxes) {
    EXPECT_EQ(editor.GetKeys(), QVector<int>(std::begin(kKeys), std::end(kKeys)));
    EXPECT_EQ(editor.parent(), nullptr);
    EXPECT_FALSE(editor.GrayMode());
    ASSERT_EQ(editor.ChannelCombo()->count(), 4);
    EXPECT_EQ(editor.ChannelCombo()->itemText(3), "Blue");
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Channel(ch), kIdentity[ch]);
    EXPECT_FALSE(editor.DeleteButton()->isEnabled());
    EXPECT_FALSE(editor.InputBox()->isEnabled());
    // With no point selected the box shows three spaces instead of a number.
    EXPECT_EQ(editor.InputBox()->text(), "   ");
    EXPECT_TRUE(editor.Eyedropper(0)->isEnabled());
}

TEST_F(ToneCurveControlTest, ACanvasDragSendsTheCurrentChannelAndOneUndoStep) {
    editor.ChannelCombo()->setCurrentIndex(2);
    CurveCanvas* const canvas = editor.Canvas();
    // The canvas maps 260 pixels to the input range: x 65 is 0.25, which the box shows as 25, and
    // x 78 is 0.3.
    Press(canvas, {65, 130});
    EXPECT_TRUE(editor.DeleteButton()->isEnabled());
    EXPECT_TRUE(editor.InputBox()->isEnabled());
    EXPECT_EQ(editor.InputBox()->value(), 25.0);
    Drag(canvas, {78, 104});
    Release(canvas, {78, 104});
    // The box shows the dragged input with two decimals and reports it back,
    // so the point moves to the rounded input.
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries.back(), "undo");
    // How many values a drag sends is left open; each must be for channel 2, and the single undo
    // must come last. Writing i + 1 < size leaves out that last entry.
    for (std::size_t i = 0; i + 1 < log.entries.size(); ++i) EXPECT_EQ(log.entries[i], "value 2");
    EXPECT_EQ(log.values.back(), Channel(2));
    EXPECT_EQ(Channel(0), kIdentity[0]);
    // The lookup needs the exact float key, so it finds the point only at 0.3f itself.
    EXPECT_TRUE(editor.Curve().GetControlPoints(ToneCurve::kGreen).contains(0.3f));
}

TEST_F(ToneCurveControlTest, BoxesMoveTheSelectedPointAndCloseAnUndoStepWhenDone) {
    Press(editor.Canvas(), {65, 130});
    Release(editor.Canvas(), {65, 130});
    // Drops what the press and release reported, so the entries below come from the boxes alone.
    log.Clear();
    editor.InputBox()->setValue(40);
    editor.OutputBox()->setValue(70);
    // setValue does not emit editingFinished, so the test does it by hand. The two values before
    // it must not close an undo step themselves.
    emit editor.OutputBox()->editingFinished();
    EXPECT_EQ(log.entries, (Entries{"value 0", "value 0", "undo"}));
    // The point made at 0.25 has moved to 0.4 0.7. The count is still 3, so no second point was
    // added.
    EXPECT_EQ(Channel(0), "RGBCurve: 3 0 0 0 0 0 0 0.4 0.7 1 1");
}

TEST_F(ToneCurveControlTest, DeleteRemovesTheSelectedPointAndDisablesItself) {
    Press(editor.Canvas(), {65, 130});
    Release(editor.Canvas(), {65, 130});
    log.Clear();
    editor.DeleteButton()->click();
    // Deleting is a complete action: its undo step follows the value directly.
    EXPECT_EQ(log.entries, (Entries{"value 0", "undo"}));
    EXPECT_EQ(Channel(0), kIdentity[0]);
    EXPECT_FALSE(editor.DeleteButton()->isEnabled());
    EXPECT_FALSE(editor.InputBox()->isEnabled());
}

// Slider value v is the amount v / 100 in single precision; read back times
// 100 and truncated, four positions come back one step nearer zero.
TEST_F(ToneCurveControlTest, SlidersSendTheCurrentChannelAndComeBackTruncated) {
    std::vector<int> changed;
    // Tries all 201 positions, as the loss depends on how each hundredth rounds in single
    // precision: 53 comes back as 52 and -53 as -52, while most positions survive.
    for (int v = -100; v <= 100; ++v) {
        editor.Slider(1)->Slider()->setValue(v);
        if (editor.Slider(1)->Slider()->value() != v) changed.push_back(v);
    }
    EXPECT_EQ(changed, (std::vector<int>{-59, -53, 53, 59}));
    EXPECT_EQ(editor.Slider(1)->Slider()->value(), 100);
    EXPECT_EQ(editor.Curve().GetShadows(ToneCurve::kMaster), 1.0f);

    log.Clear();
    editor.ChannelCombo()->setCurrentIndex(3);
    // Switching the channel loads that channel's amounts. The master's shadows stand at 100, yet
    // blue shows 0, and the log below proves that the switch itself sent nothing.
    EXPECT_EQ(editor.Slider(1)->Slider()->value(), 0);
    editor.Slider(3)->Slider()->setValue(-40);
    emit editor.Slider(3)->AddUndoStep();
    EXPECT_EQ(log.entries, (Entries{"value 3", "undo"}));
    // The slider position -40 is stored as -0.4, the fourth amount in the text.
    EXPECT_EQ(log.values[0], "BlueCurve: 2 0 0 0 -0.4 0 0 1 1");
    EXPECT_FALSE(editor.InputBox()->isEnabled());
}

TEST_F(ToneCurveControlTest, ResetAndPicksSendAllFourChannelsThenOneUndoStep) {
    editor.setColor(-1, qRgb(40, 60, 80));
    EXPECT_EQ(log.entries, kAllFourThenUndo);
    EXPECT_EQ(log.values[1], Channel(1));
    // Each colour component becomes an input on its own channel: red 40 gives 40 / 255, about
    // 0.157. The master curve stays as it was, though its value is sent too.
    EXPECT_TRUE(editor.Curve().GetControlPoints(ToneCurve::kRed).contains(40 / 255.0f));
    EXPECT_EQ(Channel(0), kIdentity[0]);

    // A pick that changes nothing is reported all the same.
    log.Clear();
    editor.setColor(7, qRgb(1, 2, 3));
    EXPECT_EQ(log.entries, kAllFourThenUndo);

    log.Clear();
    editor.Reset();
    EXPECT_EQ(log.entries, kAllFourThenUndo);
    // After Clear the four values stand in channel order, so the index serves for both arrays.
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(log.values[ch], kIdentity[ch]);
}

TEST_F(ToneCurveControlTest, ValuesFromTheDialogAreShownWithoutReply) {
    editor.SetValueWithKey(kKeys[0], "RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.7 1 1");
    EXPECT_EQ(Channel(0), "RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.7 1 1");
    // The contrast 0.5 appears as slider position 50, because the master is the channel on show.
    EXPECT_EQ(editor.Slider(0)->Slider()->value(), 50);
    // Another channel's value leaves the sliders as they are.
    editor.SetValueWithKey(kKeys[1], "RedCurve: 2 0 -0.25 0 0 0 0 1 1");
    EXPECT_EQ(editor.Slider(0)->Slider()->value(), 50);
    EXPECT_EQ(editor.Curve().GetContrast(ToneCurve::kRed), -0.25f);
    // Text that does not read makes the channel the identity; other keys are ignored.
    editor.SetValueWithKey(kKeys[1], "GreenCurve: 2 0 0 0 0 0 0 1 1");
    // The text is well formed but carries green's name under red's key, so the contrast of -0.25
    // set before is gone.
    EXPECT_EQ(Channel(1), kIdentity[1]);
    editor.SetValueWithKey("CFgr"_key, "RGBCurve: 2 0 1 0 0 0 0 1 1");
    editor.SetValueWithKey(kKeys[2], "GreenCurve: 2 0 9e30 0 0 0 0 1 1");
    // Neither the foreign key nor the amount of 9e30 sent to green may touch the master curve.
    EXPECT_EQ(Channel(0), "RGBCurve: 3 0 0.5 0 0 0 0 0.5 0.7 1 1");
    // Any entry here would mean the editor answered the dialog with its own value.
    EXPECT_TRUE(log.entries.empty());
}

// A stored curve the editor could not have made is shown as the nearest one
// it makes, so that what the canvas shows is what the picture gets.
TEST_F(ToneCurveControlTest, CurvesItCannotMakeAreShownAsTheNearestItMakes) {
    editor.SetValueWithKey(kKeys[0], "RGBCurve: 1 0 0 0 0 0.3 0.4");
    // Copies the points into plain pairs, so that position and height can be compared in one step.
    auto const points = [this](ToneCurve::enChannel channel) {
        std::vector<std::pair<float, float>> list;
        for (auto const& [x, point] : editor.Curve().GetControlPoints(channel)) {
            list.emplace_back(x, point.y);
        }
        return list;
    };
    using Points = std::vector<std::pair<float, float>>;
    // One point is too few for a curve: the point at 0.3 is dropped and the two identity ends take
    // its place.
    EXPECT_EQ(points(ToneCurve::kMaster), (Points{{0.0f, 0.0f}, {1.0f, 1.0f}}));
    editor.SetValueWithKey(kKeys[1], "RedCurve: 4 0 0 0 0 0.2 0.3 1 1");
    // The first point may lie to the right of 0; it is kept at 0.2 and no point is added at 0.
    EXPECT_EQ(points(ToneCurve::kRed), (Points{{0.2f, 0.3f}, {1.0f, 1.0f}}));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ToneCurveControlTest, ChannelShortcutsChooseTheChannel) {
    editor.setBlueChannel();
    EXPECT_EQ(editor.CurrentChannel(), 3);
    EXPECT_EQ(editor.ChannelCombo()->currentIndex(), 3);
    // One shortcut must move the combo box, the canvas and the current channel together, without
    // reporting a change of the curve.
    EXPECT_EQ(editor.Canvas()->Channel(), 3);
    editor.setRGBChannel();
    EXPECT_EQ(editor.Canvas()->Channel(), 0);
    EXPECT_TRUE(log.entries.empty());
}

// The list names each channel's key as the keyboard reads here, not the
// Mac's Option sign; the picture shows the open list.
TEST_F(ToneCurveControlTest, TheChannelListShowsTheAltKeysOfItsChannels) {
    for (int row = 0; row < 4; ++row) {
        // Rows 0 to 3 read Alt+2 to Alt+5.
        EXPECT_EQ(ChannelItemDelegate::ShortcutText(row), QStringLiteral("Alt+%1").arg(row + 2));
    }
    EXPECT_TRUE(ChannelItemDelegate::ShortcutText(4).isEmpty());
    auto* const combo = editor.ChannelCombo();
    EXPECT_NE(qobject_cast<ChannelItemDelegate*>(combo->itemDelegate()), nullptr);
    editor.show();
    combo->showPopup();
    // The list lives in a popup window of its own, so it is grabbed through its view while it is
    // open.
    combo->view()->window()->grab().save(OutputPath("tone_curve_channel_list.png"));
    combo->hidePopup();
}

TEST_F(ToneCurveControlTest, ClickingABarFlipsEveryCanvasAndBuildingAnEditorUnflipsIt) {
    // The release alone flips the bar; no press has to come before it.
    Release(editor.InputBar(), {5, 5});
    EXPECT_TRUE(CanvasBar::Pigment);
    // The flag is shared by all bars, so building a second editor resets it for the first one too.
    // This also leaves the flag cleared for later tests.
    ToneCurveControl another;
    EXPECT_FALSE(CanvasBar::Pigment);
}

TEST_F(ToneCurveControlTest, SaveWritesTheFileUnderItsSuffix) {
    editor.SetValueWithKey(kKeys[2], "GreenCurve: 3 0 0 0.5 0 0 0 0.5 0.25 1 1");
    // Typed without a suffix; the file is then read back as mine.f1c.
    prompts.saveName = Path("mine");
    editor.Save();
    ToneCurveFileRead const read = ReadToneCurveFile(Path("mine.f1c"));
    ASSERT_EQ(read.error, ToneCurveFileError::None);
    EXPECT_EQ(read.curve.GetCurveDataAsText(2), "GreenCurve: 3 0 0 0.5 0 0 0 0.5 0.25 1 1");
    EXPECT_TRUE(prompts.errors.isEmpty());
    // Saving does not change the curve, so the dialog hears nothing.
    EXPECT_TRUE(log.entries.empty());

    // The folder does not exist, so the write fails and the user gets one message.
    prompts.saveName = Path("missing/mine");
    editor.Save();
    EXPECT_EQ(prompts.errors, QStringList{"The file could not be written"});
    prompts.saveName.clear();
    editor.Save();
    // Still the one message from the failed write: a cancelled dialog is no error.
    EXPECT_EQ(prompts.errors.size(), 1);
}

TEST_F(ToneCurveControlTest, LoadReplacesAllChannelsAndReportsThem) {
    FlattenedToneCurve stored;
    for (int ch = 0; ch < 4; ++ch) stored.SetCurveDataFromText(ch, kIdentity[ch]);
    stored.SetCurveDataFromText(1, "RedCurve: 3 0 0.2 0 0 0 0 0.5 0.6 1 1");
    ASSERT_TRUE(WriteToneCurveFile(Path("stored.f1c"), ToneCurveFileText(stored)));
    // Gives the master a curve that the file does not hold, so the identity logged below must come
    // from loading. Setting it this way adds no log entry.
    editor.SetValueWithKey(kKeys[0], "RGBCurve: 3 0 0 0 0 0 0 0.5 0.9 1 1");
    // Shows red before loading, so that its stored contrast of 0.2 must appear as slider position
    // 20.
    editor.ChannelCombo()->setCurrentIndex(1);
    prompts.openName = Path("stored.f1c");
    editor.Load();
    EXPECT_EQ(log.entries, kAllFourThenUndo);
    EXPECT_EQ(log.values[0], kIdentity[0]);
    EXPECT_EQ(log.values[1], "RedCurve: 3 0 0.2 0 0 0 0 0.5 0.6 1 1");
    EXPECT_EQ(editor.Slider(0)->Slider()->value(), 20);
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(ToneCurveControlTest, ARefusedFileChangesNothing) {
    QFile broken(Path("broken.f1c"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Well-formed XML, but with one channel out of four.
    broken.write(
        "<?xml version=\"1.0\"?><tone_curve><channel index=\"0\">RGBCurve: 2 0 0 0 0 0 0 "
        "1 1</channel></tone_curve>");
    // Closing flushes the text to disk before the editor reads it.
    broken.close();
    velmo::test::NamedPipe const pipe(QStringLiteral("pipe.f1c"));
    ASSERT_TRUE(pipe.IsValid());
    editor.SetValueWithKey(kKeys[0], "RGBCurve: 3 0 0 0 0 0 0 0.5 0.9 1 1");
    // A curve other than the identity, so that a refused load which reset the editor would be
    // noticed.
    QString const before = Channel(0);
    struct {
        QString name;
        QString message;
    } const cases[] = {
        {Path("broken.f1c"), "Error while parsing XML"},
        {Path("absent.f1c"), "The file could not be opened"},
        {pipe.Path(), "The file could not be opened"},
    };
    for (auto const& c : cases) {
        prompts.errors.clear();
        prompts.openName = c.name;
        // Opening a pipe for reading can wait for a writer, so the test also requires Load to come
        // back by itself. The file cases run through the same check.
        EXPECT_TRUE(pipe.ReturnsUnaided([this] { editor.Load(); })) << c.name.toStdString();
        EXPECT_EQ(prompts.errors, QStringList{c.message});
    }
    // A cancelled dialog must leave the curve and the log alone as well.
    prompts.openName.clear();
    editor.Load();
    EXPECT_EQ(Channel(0), before);
    EXPECT_TRUE(log.entries.empty());
}

// Answers an eyedropper with a fixed colour, as the preview would.
class FixedPreview : public PreviewPixelSource {
public:
    // Ignores the view and the position, so the test does not depend on the layout of the window.
    std::optional<QRgb> PixelAt(QGraphicsView&, QPoint) override { return qRgb(200, 210, 220); }
};

TEST_F(ToneCurveControlTest, AnEyedropperPicksFromThePreviewAndSetsThePoint) {
    FixedPreview preview;
    SetPreviewPixelSource(&preview);
    QGraphicsScene scene(0, 0, 100, 100);
    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    auto* const view = new QGraphicsView(&scene);
    layout->addWidget(view);
    // The layout makes window the editor's parent, although the fixture owns the editor.
    layout->addWidget(&editor);
    window.show();
    QCoreApplication::processEvents();

    editor.Eyedropper(1)->click();
    // Picking starts by showing the original picture, before any value is sent.
    EXPECT_EQ(log.entries, (Entries{"original"}));
    SendMouse(view->viewport(), QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    // The release has already been handled, so the source can go. It must be cleared before
    // preview leaves the scope, as the registration outlives this test.
    SetPreviewPixelSource(nullptr);
    // The processed picture returns before the new values are sent.
    EXPECT_EQ(log.entries, (Entries{"original", "processed", "value 0", "value 1", "value 2",
                                    "value 3", "undo"}));
    EXPECT_TRUE(editor.Curve().GetControlPoints(ToneCurve::kBlue).contains(220 / 255.0f));
    layout->removeWidget(&editor);
    // Without this, window would delete the editor as its child and the fixture would destroy it a
    // second time.
    editor.setParent(nullptr);
}

// A live Black and White filter makes the editor grey: one channel, no grey
// eyedropper, every value under the master key.
TEST(ToneCurveControlGray, EditsTheMasterChannelAlone) {
    GeneralFilter::RegisterFilterKind(
        0, [] { return std::make_shared<framework_test::MinimalFilter>(); });
    // Must exist before the editor is built, which has a single channel from the start.
    framework_test::LiveFilterScope live(QString(), 0);
    ToneCurveControl gray;
    EditorLog log(gray);
    EXPECT_TRUE(gray.GrayMode());
    ASSERT_EQ(gray.ChannelCombo()->count(), 1);
    EXPECT_EQ(gray.ChannelCombo()->itemText(0), "Gray");
    EXPECT_FALSE(gray.Eyedropper(0)->isEnabled());
    gray.setRedChannel();
    // A shortcut to a channel the grey editor lacks leaves it on channel 0.
    EXPECT_EQ(gray.CurrentChannel(), 0);
    Press(gray.Canvas(), {65, 130});
    Release(gray.Canvas(), {65, 130});
    gray.Slider(0)->Slider()->setValue(30);
    ASSERT_FALSE(log.entries.empty());
    for (std::size_t i = 0; i + 1 < log.entries.size(); ++i) {
        // The press and release may close a step of their own before the slider moves, so an undo
        // can stand between the values.
        if (log.entries[i] != "undo") {
            EXPECT_EQ(log.entries[i], "value 0");
        }
    }
    gray.grab().save(OutputPath("tone_curve_editor_gray.png"));
}

TEST_F(ToneCurveControlTest, PicturesOfTheEditorAndItsFileDialogs) {
    editor.SetValueWithKey(kKeys[0], "RGBCurve: 3 0 0.3 0 0 0 0 0.4 0.6 1 1");
    editor.SetValueWithKey(kKeys[1], "RedCurve: 3 0 0 0 0 0 0 0.5 0.58 1 1");
    // Lands on the point set above: x 104 of 260 is 0.4, and y 104 counted from the bottom is 0.6.
    // The picture then shows a selected point.
    Press(editor.Canvas(), {104, 104});
    Release(editor.Canvas(), {104, 104});
    editor.show();
    editor.grab().save(OutputPath("tone_curve_editor.png"));

    auto const save = MakeToneCurveSaveDialog();
    // Qt's own dialog is made of widgets that grab can draw; the platform's dialog is not.
    save->setOption(QFileDialog::DontUseNativeDialog);
    save->setDirectory(folder.path());
    save->resize(640, 400);
    EXPECT_EQ(save->windowTitle(), "Save As");
    EXPECT_EQ(save->nameFilters(), QStringList{"Curve (*.f1c)"});
    save->grab().save(OutputPath("tone_curve_save_dialog.png"));
    auto const open = MakeToneCurveOpenDialog();
    open->setOption(QFileDialog::DontUseNativeDialog);
    open->resize(640, 400);
    EXPECT_EQ(open->windowTitle(), "Open");
    open->grab().save(OutputPath("tone_curve_open_dialog.png"));
    framework_test::TestProductIdentity identity;
    // The box takes its title from the registered identity, so the registration has to come before
    // the box is made.
    framework_test::ScopedProductIdentity const registered(identity);
    auto const error = MakeToneCurveErrorBox(&editor, "Error while parsing XML");
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    // Plain text keeps any markup in a message from being interpreted.
    EXPECT_EQ(error->textFormat(), Qt::PlainText);
    EXPECT_EQ(error->windowTitle(), "Velmo");
    error->grab().save(OutputPath("tone_curve_error_box.png"));

    QAbstractItemView* const list = editor.ChannelCombo()->view();
    editor.ChannelCombo()->showPopup();
    list->window()->grab().save(OutputPath("tone_curve_channel_list.png"));
    editor.ChannelCombo()->hidePopup();
}

}  // namespace
