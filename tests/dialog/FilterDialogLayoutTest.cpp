// The built dialog: its widgets, texts, widths and wiring, the tool bar, the
// panel-building operations with a test panel, and pictures of it all.
#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QWidgetAction>

#include "ControlHarness.h"
#include "DialogTestKit.h"
#include "dialog/CheckboxControl.h"
#include "dialog/ComboNoWheel.h"
#include "dialog/CustomButton.h"
#include "dialog/IntSliderControl.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "dialog/TabWidget.h"
#include "dialog/ZoomLineEdit.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/ThumbnailWidget.h"
#include "settings/SettingsTreeWidget.h"
#include "support/OutputPath.h"

namespace dialog_test {
namespace {

using velmo::test::OutputPath;

// A dialog with a small panel of its own built from the panel operations.
class PanelDialog : public FilterDialog {
public:
    using FilterDialog::areaSplitter;
    using FilterDialog::batchStrip;
    using FilterDialog::FilterDialog;
    using FilterDialog::handButton;
    using FilterDialog::inPreviewButton;
    using FilterDialog::navigator;
    using FilterDialog::newLayerControl;
    using FilterDialog::okButton;
    using FilterDialog::splitModeCombo;
    using FilterDialog::tabArea;
    using FilterDialog::zoomButton;
    using FilterDialog::zoomCombo;
    using FilterDialog::zoomEdit;

    // Read while Init runs, so it has to be set between construction and Init. When false, the two
    // extra pages are left out and the pointers below stay null.
    bool withPanel = true;
    TabWidget* firstPage = nullptr;
    TabWidget* longPage = nullptr;
    QGroupBox* group = nullptr;
    // These two are what the add operations returned. One control sits inside a group box and the
    // other directly on the page, which gives them different widths.
    ParameterControl* grouped = nullptr;
    ParameterControl* direct = nullptr;

protected:
    // Called in the course of Init. Containers come before their contents: a page first, then a
    // group box on it, then the control in the box. The tabs appear in the order in which the
    // pages are added.
    void InitParameterControls() override {
        if (!withPanel) return;
        firstPage = AddStandardTabPage(QStringLiteral("Film"));
        group = AddStandardGroupBoxToStandardTabPage(QStringLiteral("Density"), firstPage);
        auto* slider = new IntSliderControl("CFfd"_key, "Film Density", "How dense", 0, 100);
        grouped = AddParameterControlToStandardGroupBox(slider, group);
        AddDividerToStandardTabPage(QStringLiteral("More"), firstPage);
        direct = AddParameterControlToStandardTabPage(
            new CheckboxControl("CFpb"_key, "Preserve Brightness", "Keeps the light"), firstPage);
        AddNewLayerControlsToStandardTabPage(firstPage);
        longPage = AddStandardTabPage(QStringLiteral("Long"));
        // Twelve boxes make this page taller than the tab area of a window 600 pixels high, so it
        // has something to scroll. The sliders share one key, and no test here looks that key up.
        for (int k = 0; k < 12; ++k) {
            QGroupBox* box =
                AddStandardGroupBoxToStandardTabPage(QStringLiteral("Group %1").arg(k), longPage);
            AddParameterControlToStandardGroupBox(
                new IntSliderControl("CFwa"_key, "Warmth", "", -100, 100), box);
        }
    }
};

class LayoutTest : public DialogTest {
protected:
    // Construction and Init are separate steps, which leaves room to set withPanel in between.
    // Anything else the dialog depends on while it is built, such as the host's photos or the
    // shell's flags, has to be in place before this call.
    std::unique_ptr<PanelDialog> Make(bool withPanel = true) {
        auto dialog = std::make_unique<PanelDialog>(nullptr);
        dialog->withPanel = withPanel;
        dialog->Init();
        return dialog;
    }

    // Searches the whole tree below the given widget for an exact text and returns null when
    // nothing matches. Passing a single tab page instead of the dialog narrows the search to that
    // page.
    static QPushButton* Button(QWidget* dialog, QString const& text) {
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == text) return button;
        }
        return nullptr;
    }
};

TEST_F(LayoutTest, ButtonsFollowTheNumberOfPhotos) {
    host.current = 1;
    auto one = Make(false);
    EXPECT_EQ(one->okButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(one->okButton->isDefault());
    EXPECT_EQ(one->okButton->toolTip(),
              QStringLiteral("Applies the filter with the current settings."));
    QPushButton* cancel = Button(one.get(), QStringLiteral("Cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->toolTip(),
              QStringLiteral("Cancels the filter and closes the preview window."));
    // A fixed policy holds the button at its size hint. With several photos the policy is
    // Preferred, which lets the layout stretch or shrink it.
    EXPECT_EQ(cancel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // Queued before the second dialog is built, because its texts are expected to be right as soon
    // as Init returns.
    host.Queue({2, 3});
    auto many = Make(false);
    EXPECT_EQ(many->okButton->text(), QStringLiteral("Apply All"));
    EXPECT_EQ(many->okButton->toolTip(),
              QStringLiteral("Applies the filter to all images with settings you have chosen."));
    cancel = Button(many.get(), QStringLiteral("Cancel"));
    // The two spaces between the sentences are part of the expected text.
    EXPECT_EQ(cancel->toolTip(),
              QStringLiteral("Cancels the filter and closes the preview window.  "
                             "All previous work will be lost."));
    EXPECT_EQ(cancel->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
}

TEST_F(LayoutTest, TheWidgetTree) {
    host.current = 1;
    auto dialog = Make();
    // Tab area: fixed width, Settings first, then the panel's tabs in order.
    QTabWidget* const tabs = dialog->tabArea;
    // Equal minimum and maximum widths are what fix the tab area at 330 pixels.
    EXPECT_EQ(tabs->minimumWidth(), 330);
    EXPECT_EQ(tabs->maximumWidth(), 330);
    EXPECT_FALSE(tabs->usesScrollButtons());
    EXPECT_EQ(tabs->styleSheet(), QStringLiteral("QWidget { font-size:11pt; }"));
    // One Settings tab and the two pages of the test panel make three. The check is fatal because
    // the lines below index into the tabs.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Settings"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Film"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Long"));
    EXPECT_EQ(dialog->GetCurrentTab(), 0);
    // The search is recursive, so layouts on the test panel's pages have to keep the spacing of 4
    // as well.
    for (QLayout* layout : tabs->findChildren<QLayout*>()) EXPECT_EQ(layout->spacing(), 4);

    // Settings tab: the two trees in a splitter above the Save button.
    auto trees = tabs->widget(0)->findChildren<SettingsTreeWidget*>();
    ASSERT_EQ(trees.size(), 2);
    // Which tree comes first in the search is not taken for granted, so the tool tips are
    // collected and each is looked for in the list.
    QStringList const tips{trees[0]->toolTip(), trees[1]->toolTip()};
    EXPECT_TRUE(tips.contains(QStringLiteral("Built-in settings for the current filter.")));
    EXPECT_TRUE(tips.contains(QStringLiteral("Custom settings you have saved.")));
    QPushButton* save = Button(tabs->widget(0), QStringLiteral("Save"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->toolTip(), QStringLiteral("Save the current filter settings for later use."));

    // Navigator, preview and the batch strip under the splitter.
    ASSERT_TRUE(dialog->navigator);
    EXPECT_EQ(dialog->navigator->toolTip(),
              QStringLiteral("Movable red box shows how much of your image is visible in the "
                             "preview window."));
    ASSERT_TRUE(dialog->areaSplitter);
    // The upper pane holds the preview and the tab area, the lower one is the batch strip itself.
    // Neither can be dragged down to nothing.
    EXPECT_EQ(dialog->areaSplitter->count(), 2);
    EXPECT_EQ(dialog->areaSplitter->widget(1), dialog->batchStrip);
    EXPECT_FALSE(dialog->areaSplitter->childrenCollapsible());
    EXPECT_EQ(dialog->batchStrip->toolTip(),
              QStringLiteral("Select the photo to process. Use the Ctrl and Shift keys to select "
                             "multiple photos."));
    EXPECT_GE(dialog->batchStrip->GetMaximumItemSize(), 100);
    EXPECT_FALSE(dialog->batchStrip->isHidden());
    EXPECT_TRUE(dialog->isAncestorOf(dialog->View()));
    EXPECT_TRUE(dialog->areaSplitter->widget(0)->isAncestorOf(dialog->View()));
    EXPECT_TRUE(dialog->areaSplitter->widget(0)->isAncestorOf(dialog->tabArea));
    EXPECT_EQ(dialog->CurrentTool(), 0);
}

// A look that draws its own window, as the camera does, builds none of the
// plain dialog's parts.
class OwnWindowDialog : public FilterDialog {
public:
    OwnWindowDialog() : FilterDialog(nullptr) {}

protected:
    // Replaces the building of the window's parts with nothing, while Init itself still runs.
    void InitControls() override {}
};

TEST_F(LayoutTest, PlainDialogWearsAFrameOverTheApplicationsFramelessFlags) {
    // Set before the dialogs are built, so that both start from the application's frameless flags.
    shell.dialogFlags = Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
    auto plain = Make(false);
    Qt::WindowFlags const flags = plain->windowFlags();
    // The window types are overlapping bit patterns that share the Window bit, so the type part is
    // masked out and compared as a whole. The hints are single bits and can be tested one by one.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_FALSE(flags.testFlag(Qt::FramelessWindowHint));
    for (Qt::WindowType const hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                      Qt::WindowCloseButtonHint, Qt::WindowMaximizeButtonHint}) {
        EXPECT_TRUE(flags.testFlag(hint)) << hint;
    }

    OwnWindowDialog own;
    own.Init();
    // The dialog that skips InitControls keeps the application's frameless flag, so a look that
    // draws its own window does not get a second frame.
    EXPECT_TRUE(own.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(LayoutTest, StripStaysHiddenOutsideTheProgramsOwnHost) {
    // The fixture's kind of host, except that it reports it is not running as a program of its
    // own.
    struct PluginHost : QueueHost {
        bool isStandAlone() override { return false; }
    } plugin;
    plugin.Queue({1});
    // Swapped in before the dialog is built, since the strip must already be hidden when Init
    // returns. The strip still exists, so code that uses it needs no null check on this account.
    scope->live->host = &plugin;
    auto dialog = Make(false);
    ASSERT_TRUE(dialog->batchStrip);
    EXPECT_TRUE(dialog->batchStrip->isHidden());
    // Nor is any thumbnail rendered there.
    dialog->filesAdded({1});
    // The added photo leaves one thumbnail waiting. This has to hold first, or the unchanged count
    // after ProcessOneDirtyThumbnail would prove nothing.
    ASSERT_EQ(dialog->batchStrip->DirtyCount(), 1);
    dialog->ProcessOneDirtyThumbnail();
    EXPECT_EQ(dialog->batchStrip->DirtyCount(), 1);
    // The plugin host is a local object, so the shared pointer goes back to the fixture's host
    // before the local one is destroyed.
    scope->live->host = &host;
}

TEST_F(LayoutTest, CurrentTabBeforeTheTabsExist) {
    // Init is left out on purpose: there is no tab area yet, and the answer has to be -1, the
    // value Qt uses for no current tab.
    PanelDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetCurrentTab(), -1);
}

TEST_F(LayoutTest, PanelPagesGroupsAndWidths) {
    host.current = 1;
    auto dialog = Make();
    dialog->resize(900, 600);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->tabArea->setCurrentIndex(1);
    // The widths step down from the tab area's 330 pixels: the group box and the control placed
    // directly on the page have 290, and the control inside the box has 240.
    EXPECT_EQ(dialog->group->minimumWidth(), 290);
    EXPECT_EQ(dialog->grouped->minimumWidth(), 240);
    EXPECT_EQ(dialog->direct->minimumWidth(), 290);
    // The page shown lays its controls out.
    EXPECT_TRUE(WaitUntil(
        [&] { return dialog->grouped->width() >= 240 && dialog->direct->width() >= 290; }));
    // Every control is registered with the dialog.
    EXPECT_EQ(dialog->ControlsByKey().value("CFfd"_key), dialog->grouped);
    EXPECT_EQ(dialog->ControlsByKey().value("CFpb"_key), dialog->direct);
    // The framework controls: output on a new layer, always off here, and
    // the overall intensity of the Color Film look.
    ASSERT_TRUE(dialog->newLayerControl);
    EXPECT_FALSE(dialog->newLayerControl->isEnabled());
    EXPECT_TRUE(dialog->ControlsByKey().contains("NLnl"_key));
    // Looking up a missing key would give a null pointer, so its presence is asserted before the
    // value is used.
    ASSERT_TRUE(dialog->ControlsByKey().contains("Intn"_key));
    EXPECT_EQ(dialog->ControlsByKey().value("Intn"_key)->minimumWidth(), 290);

    // No page scrolls sideways; a page taller than the tab area scrolls down.
    for (TabWidget* page : {dialog->firstPage, dialog->longPage}) {
        EXPECT_EQ(page->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // Switching the sideways bar off would merely hide an overflow. Comparing the content's
        // width with the viewport's shows that nothing is cut off.
        EXPECT_LE(page->widget()->width(), page->viewport()->width());
    }
    dialog->tabArea->setCurrentIndex(2);
    // A scroll bar's maximum rises above zero once the content is taller than the viewport. The
    // layout settles through events, hence the wait.
    EXPECT_TRUE(WaitUntil([&] { return dialog->longPage->verticalScrollBar()->maximum() > 0; }));
    EXPECT_EQ(dialog->firstPage->horizontalScrollBar()->maximum(), 0);
    dialog->grab().save(OutputPath("filter_dialog_long_tab.png"));
    dialog->tabArea->setCurrentIndex(1);
    // The page has to be visible before the picture is taken, or the picture would not show it.
    EXPECT_TRUE(WaitUntil([&] { return dialog->firstPage->isVisible(); }));
    dialog->grab().save(OutputPath("filter_dialog_panel_tab.png"));
}

TEST_F(LayoutTest, ToolBarHoldsItsToolsInOrder) {
    host.current = 1;
    auto dialog = Make(false);
    auto* bar = dialog->findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("ToolBar"));
    EXPECT_EQ(bar->iconSize(), QSize(24, 24));
    // Widgets are placed through actions holding them; the zoom actions show by text.
    QStringList kinds;
    for (QAction* action : bar->actions()) {
        // Separators are sorted out first, because they are actions too and would otherwise be
        // listed by their text.
        if (action->isSeparator()) {
            kinds << QStringLiteral("|");
        } else if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
            // The name comes from the meta object, so a widget class without its own Q_OBJECT
            // macro would be listed under its base class.
            kinds << QString::fromLatin1(holder->defaultWidget()->metaObject()->className());
        } else {
            kinds << action->text();
        }
    }
    EXPECT_EQ(kinds, (QStringList{"CustomButton", "CustomButton", "|", "1:1", "Fit", "ComboNoWheel",
                                  "|", "ComboNoWheel", "QToolButton", "|", "QToolButton"}));
    // The plain dialog has no adjustment button, so code that updates the tool buttons has to
    // allow for null here.
    EXPECT_FALSE(dialog->inPreviewButton);
    EXPECT_EQ(dialog->handButton->toolTip(),
              QStringLiteral("Switches to the Move tool; moves the image within the preview "
                             "window."));
    EXPECT_EQ(dialog->zoomButton->toolTip(),
              QStringLiteral("Switches to the Zoom tool; zooms in or out of the preview window."));
    EXPECT_TRUE(dialog->handButton->isChecked());
    EXPECT_FALSE(dialog->zoomButton->isChecked());
    EXPECT_EQ(dialog->handButton->focusPolicy(), Qt::NoFocus);
    // The combo box edits through this very object, so typed zoom values pass through
    // ZoomLineEdit.
    EXPECT_EQ(dialog->zoomCombo->lineEdit(), dialog->zoomEdit);
    EXPECT_EQ(dialog->splitModeCombo->count(), 5);
}

TEST_F(LayoutTest, ToolsSplitModeOriginalAndZoom) {
    host.current = 1;
    auto dialog = Make(false);
    dialog->resize(900, 600);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    ASSERT_TRUE(SelectionsMade(*dialog));
    // The zoom is compared before and after a double-click below, which means something only once
    // the preview has a factor above zero.
    ASSERT_TRUE(WaitUntil([&] { return dialog->PreviewScene()->ZoomFactor() > 0; }));

    dialog->zoomButton->click();
    EXPECT_EQ(dialog->CurrentTool(), 2);
    EXPECT_TRUE(dialog->zoomButton->isChecked());
    EXPECT_FALSE(dialog->handButton->isChecked());
    EXPECT_EQ(dialog->View()->SelectedTool(), 2);
    // Double-clicking the hand button only selects the hand tool.
    double const zoom = dialog->PreviewScene()->ZoomFactor();
    // Qt reports the second press of a double-click as an event of its own, so a release has to
    // follow or the button would stay down.
    dialog_test::DoubleClick(dialog->handButton, {5, 5});
    dialog_test::Release(dialog->handButton, {5, 5});
    EXPECT_EQ(dialog->CurrentTool(), 0);
    EXPECT_DOUBLE_EQ(dialog->PreviewScene()->ZoomFactor(), zoom);
    // Double-clicking the zoom tool shows the photo at 100 %.
    dialog_test::DoubleClick(dialog->zoomButton, {5, 5});
    dialog_test::Release(dialog->zoomButton, {5, 5});
    // An exact comparison works because 1.0, like the 0.5 used below, has an exact binary form.
    EXPECT_TRUE(WaitUntil([&] { return dialog->PreviewScene()->ZoomFactor() == 1.0; }));
    EXPECT_EQ(dialog->zoomEdit->text(), QStringLiteral("100 %"));
    // Without an adjustment button the adjustment tool still reaches the view.
    dialog->setInPreviewTool();
    // Tool 1 is now current and has no button here, so both remaining buttons have to be
    // unchecked.
    EXPECT_EQ(dialog->CurrentTool(), 1);
    EXPECT_FALSE(dialog->handButton->isChecked());
    EXPECT_FALSE(dialog->zoomButton->isChecked());

    // The zoom entry drives the view, which reports back.
    dialog->zoomEdit->setText(QStringLiteral("50"));
    // Setting the text does not count as an edit by the user, so the test announces the entry
    // itself.
    dialog->zoomEdit->textModified();
    EXPECT_TRUE(WaitUntil([&] { return dialog->PreviewScene()->ZoomFactor() == 0.5; }));
    // The typed 50 becomes the factor 0.5, and the view's report rewrites the entry as 50.00 %.
    // The different form shows that the text came back from the view and is not the one typed.
    EXPECT_EQ(dialog->zoomEdit->text(), QStringLiteral("50.00 %"));
    EXPECT_FALSE(dialog_test::Wheel(dialog->zoomCombo));

    dialog->splitModeCombo->setCurrentIndex(2);
    EXPECT_EQ(dialog->PreviewScene()->SplitMode(), 2);
    // A wheel turn over the chooser must not be accepted and must not change the mode, so the
    // index is still 2 afterwards.
    EXPECT_FALSE(dialog_test::Wheel(dialog->splitModeCombo));
    EXPECT_EQ(dialog->splitModeCombo->currentIndex(), 2);
    dialog->splitModeCombo->setCurrentIndex(0);

    // PanelDialog exposes no member for this button, so it is found by its text.
    QToolButton* original = nullptr;
    for (auto* button : dialog->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("Original")) original = button;
    }
    ASSERT_TRUE(original);
    EXPECT_EQ(original->toolTip(), QStringLiteral("Press to show original image"));
    // Press and release are sent separately, because the original shows just while the button is
    // down and a full click would be over before it could be checked.
    dialog_test::Press(original, {3, 3});
    EXPECT_TRUE(dialog->PreviewScene()->ShowsOriginal());
    dialog_test::Release(original, {3, 3});
    EXPECT_FALSE(dialog->PreviewScene()->ShowsOriginal());
}

TEST_F(LayoutTest, ToolBarChoosersShowTheirWholeContents) {
    host.current = 1;
    auto dialog = Make(false);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // A line edit keeps 2 pixels each side and one for the cursor.
    for (double const zoom : {0.125, 0.8888, 1.0, 32.0}) {
        dialog->zoomEdit->newZoomValue(zoom);
        QString const shown = dialog->zoomEdit->text();
        // The 5 is 2 pixels on the left, 2 on the right and 1 for the cursor: a text 60 pixels
        // wide needs an entry at least 65 wide.
        EXPECT_LE(dialog->zoomEdit->fontMetrics().horizontalAdvance(shown) + 5,
                  dialog->zoomEdit->width())
            << shown.toStdString();
    }
    // The style is asked for the part of the combo box left for its contents, without frame and
    // arrow. That part, not the whole widget, has to be as wide as the icon.
    QStyleOptionComboBox option;
    option.initFrom(dialog->splitModeCombo);
    QRect const field = dialog->splitModeCombo->style()->subControlRect(
        QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, dialog->splitModeCombo);
    EXPECT_GE(field.width(), dialog->splitModeCombo->iconSize().width());
}

TEST_F(LayoutTest, PictureOfTheDialogWithAPanel) {
    host.current = 1;
    // Queued before the dialog is built, so that it is laid out for several photos and the strip
    // has photos to show.
    host.Queue({2, 3});
    auto dialog = Make();
    dialog->PopulateBatchThumbnailWidget();
    dialog->resize(1000, 720);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->tabArea->setCurrentIndex(1);
    // The picture shows the rendered look without the progress bar.
    ASSERT_TRUE(WaitUntil([&] {
        // Both conditions are needed: the preview can be done while the progress bar is still on
        // screen.
        return dialog->Timing().IsPreviewDone() && !dialog->PreviewScene()->ProgressShown();
    }));
    // Saving is asserted here, so a picture that cannot be written fails the test.
    ASSERT_TRUE(dialog->grab().save(OutputPath("filter_dialog_layout.png")));
}

}  // namespace
}  // namespace dialog_test
