// The main working window built as a filter run builds it, over the dialog
// tests' live filter and one-photo queue.
#include <gtest/gtest.h>

#include <QTest>

#include "camera/CameraWindow.h"
#include "camera/SingleImageFramer.h"
#include "camera/VelmoDialog.h"
#include "camera/myPushButton.h"
#include "dialog/DialogTestKit.h"
#include "dialog/FilterDialogFactory.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/GeneralFilter.h"
#include "preview/PreviewView.h"

namespace {

class VelmoDialogTest : public dialog_test::DialogTest {};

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

    // Let the preview render, then picture the window with its buttons at rest.
    dialog_test::Wait(1500);
    for (int button = 0; button < CameraWindow::kButtonCount; ++button) {
        myPushButton* const skinned = camera->GetButton(static_cast<CameraWindow::Button>(button));
        while (skinned->FlashCount() > 0) skinned->flash();
    }
    dialog.grab().save("velmo_dialog_1200x829.png");

    // Exit leaves the window as cancelled.
    camera->GetButton(CameraWindow::Exit)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
