// The main working window built as a filter run builds it, over the dialog
// tests' live filter and one-photo queue.
#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include "camera/CameraWindow.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/SingleImageFramer.h"
#include "camera/VelmoDialog.h"
#include "camera/myPushButton.h"
#include "dialog/DialogTestKit.h"
#include "dialog/FilterDialogFactory.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/GeneralFilter.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingWriter.h"
#include "support/OutputPath.h"

namespace {

using Strips = PartialSettingsThumbnailsWidget;

class VelmoDialogTest : public dialog_test::DialogTest {
protected:
    // A factory Film look that names itself, as the factory looks do.
    void WriteFilmLook(QString const& name, int density) {
        FilterParameters set;
        scope->live->filter->InitializeParameters(set);
        set.SetParameter(kDensity, density);
        set.SetParameter("PSfi"_key, name);
        SettingsTreeWidget::UpdateSettingName(set, name, QStringLiteral("Film"), QString());
        QString const path = SettingsTreeWidget::PathFromCategoryAndName(
            QStringLiteral("Film"), name, QFileInfo(FactoryFolder()).path(),
            QStringLiteral("ColorFilm"));
        ASSERT_TRUE(XMLSettingWriter().WriteSettingsToFile(path, set));
    }

    // Shows the window as the program does and waits until it takes the keys.
    static void ShowActive(VelmoDialog& dialog) {
        dialog.Init();
        dialog.resize(1200, 829);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

// The window with the factory tree in reach.
class StripsDialog : public VelmoDialog {
public:
    StripsDialog() : VelmoDialog(nullptr) {}
    using VelmoDialog::factoryTree;
};

TEST_F(VelmoDialogTest, TheFactoryOpensTheCameraForTheVelmoLook) {
    RegisterFilterDialog();
    RegisterVelmoDialog();
    std::shared_ptr<IFilterDialog> const made = GeneralFilter::CreateFilterDialog(nullptr, 2);
    EXPECT_NE(dynamic_cast<VelmoDialog*>(made.get()), nullptr);
}

TEST_F(VelmoDialogTest, PreviewAndBatchStripShowThroughTheCamerasOpenings) {
    VelmoDialog dialog(nullptr);
    dialog.Init();
    dialog.resize(1200, 829);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CameraWindow* const camera = dialog.Camera();
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.minimumSize(), QSize(800, 630));
    EXPECT_EQ(dialog.View()->parentWidget(), &dialog);
    EXPECT_EQ(dialog.View()->geometry(), camera->Framer()->CurrentPreviewRect());
    auto* const strip = dialog.findChild<MultipleThumbnailsWidget*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->geometry(), camera->Framer()->CurrentBatchRect());
    EXPECT_EQ(dialog.View()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Let the dialog settle, then picture the window with its buttons at rest.
    ASSERT_TRUE(dialog_test::SelectionsMade(dialog));
    ASSERT_TRUE(dialog_test::WaitUntil([&] { return !dialog.PreviewScene()->ProgressShown(); }));
    for (int button = 0; button < CameraWindow::kButtonCount; ++button) {
        myPushButton* const skinned = camera->GetButton(static_cast<CameraWindow::Button>(button));
        while (skinned->FlashCount() > 0) skinned->flash();
    }
    dialog.grab().save(velmo::test::OutputPath("velmo_dialog_1200x829.png"));

    // Exit leaves the window as cancelled.
    camera->GetButton(CameraWindow::Exit)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// The picture of the window with long look names in its Film strip, each
// read whole under its thumbnail.
TEST_F(VelmoDialogTest, LongLookNamesShowWholeInTheWindow) {
    for (QString const name : {"Desaturated", "Ultra Contrast", "Flash SX-70", "Overexposed"}) {
        WriteFilmLook(name, 30);
    }
    StripsDialog dialog;
    dialog.Init();
    dialog.resize(1200, 829);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    MultipleThumbnailsWidget* const film = dialog.LookStrips()->GetGroup(Strips::kFilm).strip;
    ASSERT_EQ(film->count(), 4);
    EXPECT_EQ(film->textElideMode(), Qt::ElideRight);
    EXPECT_TRUE(dialog.grab().save(velmo::test::OutputPath("velmo_dialog_look_names.png")));
}

// The preview's menu shows Ctrl+0 (fit) and Ctrl+Alt+0 (1:1); the keys work
// in the camera window, which shows no tool bar to carry them.
TEST_F(VelmoDialogTest, TheZoomKeysThePreviewMenuShowsWorkInTheCamera) {
    VelmoDialog dialog(nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowActive(dialog));
    PreviewView* const view = dialog.View();
    ASSERT_NE(view->contextMenu, nullptr);
    QStringList shown;
    for (QAction const* const action : view->contextMenu->actions()) {
        if (!action->shortcut().isEmpty()) shown << action->shortcut().toString();
    }
    EXPECT_EQ(shown, (QStringList{"Ctrl+0", "Ctrl+Alt+0"}));
    Preview* const scene = view->scene();
    ASSERT_NE(scene, nullptr);

    view->setZoomLevel(4.0);
    ASSERT_FALSE(view->InFitMode());
    QTest::keyClick(&dialog, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(view->InFitMode());
    EXPECT_LT(scene->ZoomFactor(), 4.0);
    QTest::keyClick(&dialog, Qt::Key_0, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(view->InFitMode());
    EXPECT_DOUBLE_EQ(scene->ZoomFactor(), 1.0);
}

// Delete takes the selected photos out of the queue. Ctrl+D, which the
// platform may count as a delete key too, only leaves the shown photo
// selected.
TEST_F(VelmoDialogTest, OnlyTheDeleteKeyTakesPhotosOutOfTheQueue) {
    VelmoDialog dialog(nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowActive(dialog));
    auto* const strip =
        dialog.findChild<MultipleThumbnailsWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(strip, nullptr);
    for (int const id : {1, 2}) strip->AddThumbnailItem(id, *host.photo, QString(), QString());
    strip->SetCurrentRow(0, QItemSelectionModel::ClearAndSelect, false, false, false);
    QTest::keyClick(&dialog, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(strip->selectedItems().size(), 2);
    QTest::keyClick(&dialog, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(host.removed.isEmpty());
    EXPECT_EQ(strip->GetIDsOfSelectedItems(), QList<int>{1});
    QTest::keyClick(&dialog, Qt::Key_Delete);
    EXPECT_EQ(host.removed, QList<int>{1});
}

TEST_F(VelmoDialogTest, LookStripsShowThroughTheirOpeningAndTalkToTheWindow) {
    WriteFilmLook(QStringLiteral("Teal"), 40);
    WriteFilmLook(QStringLiteral("Bypass"), 20);
    StripsDialog dialog;
    dialog.Init();
    dialog.resize(1200, 829);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    PartialSettingsThumbnailsWidget* const strips = dialog.LookStrips();
    ASSERT_NE(strips, nullptr);
    EXPECT_EQ(strips->parentWidget(), &dialog);
    EXPECT_EQ(strips->geometry(), dialog.Camera()->Framer()->CurrentLookStripsRect());
    Strips::PartialSettingsGroup const& film = strips->GetGroup(Strips::kFilm);
    ASSERT_EQ(film.strip->count(), 2);
    EXPECT_EQ(film.strip->item(0)->text(), "Bypass");

    // The window's parameters reach the strips.
    Live().SetParameter("CBfi"_key, false);
    Live().SetParameter("PSfi"_key, QStringLiteral("Bypass"));
    dialog.CopyCurrentParametersToControls();
    EXPECT_FALSE(film.enableButton->isChecked());
    EXPECT_FALSE(film.strip->isEnabled());
    EXPECT_EQ(film.strip->currentRow(), 0);

    // A switch is a parameter change of its gate key.
    strips->GetGroup(Strips::kFrame).enableButton->click();
    EXPECT_FALSE(Live().GetParameter<bool>("CBfr"_key));
    EXPECT_TRUE(Live().GetParameter<bool>("SEmo"_key));

    // A look chosen in a strip is loaded from the factory tree.
    film.enableButton->click();
    film.nextButton->click();
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 40);
    ASSERT_NE(dialog.factoryTree->currentItem(), nullptr);
    EXPECT_EQ(dialog.factoryTree->currentItem()->text(0), "Teal");

    // Idle work renders the look thumbnails before the batch strip's.
    dialog.UpdateForNewImage(1, 1);
    EXPECT_EQ(film.strip->DirtyCount(), 2);
    dialog.LowPriorityProcessing();
    EXPECT_EQ(film.strip->DirtyCount(), 1);
}

}  // namespace
