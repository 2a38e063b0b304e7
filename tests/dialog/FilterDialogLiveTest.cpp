// The dialog on real timers with the Color Film look rendering the preview,
// and the run the live filter object makes of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <cmath>

#include "DialogTestKit.h"
#include "dialog/FilterDialogFactory.h"
#include "dialog/IntSliderControl.h"
#include "preview/Preview.h"
#include "preview/PreviewStageRun.h"
#include "preview/PreviewView.h"
#include "support/OutputPath.h"

namespace dialog_test {
namespace {

using velmo::test::OutputPath;

// The mean difference of two pictures of the same size, per sample.
double MeanDifference(QImage const& a, QImage const& b) {
    QImage const x = a.convertToFormat(QImage::Format_RGB888);
    QImage const y = b.convertToFormat(QImage::Format_RGB888);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        uchar const* p = x.constScanLine(row);
        uchar const* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) total += std::abs(int(p[i]) - int(q[i]));
    }
    return total / (double(x.width()) * x.height() * 3);
}

TEST_F(DialogTest, ChangeRendersThePreviewOnTheRealTimers) {
    host.current = 1;
    auto dialog = MakeLookDialog();
    dialog->show();
    // The first tick loads the photo and renders it; on a loaded machine that
    // can take a while, and its steps must not be taken for the change's.
    ASSERT_TRUE(WaitUntil(
        [&] { return dialog->Timing().Step2Done() && dialog->Timing().IsPreviewDone(); }));

    QSignalSpy step1(dialog.get(), &FilterDialog::FilterStep1);
    QSignalSpy step2(dialog.get(), &FilterDialog::FilterStep2);
    QSignalSpy done(dialog->PreviewScene(), &Preview::PreviewProcessingDone);
    // Started before the change, so it never reads less than the dialog's clock.
    QElapsedTimer sinceChange;
    sinceChange.start();
    dialog->warmth->SpinBox()->setValue(80);
    dialog->density->SpinBox()->setValue(60);
    ASSERT_TRUE(WaitUntil([&] { return step1.count() > 0; }));
    EXPECT_GE(sinceChange.elapsed(), 9);  // whole milliseconds on both clocks
    ASSERT_TRUE(WaitUntil([&] { return done.count() > 0; })) << "the preview rendered";
    ASSERT_TRUE(WaitUntil([&] { return step2.count() > 0; }));
    EXPECT_GE(sinceChange.elapsed(), 499);
    EXPECT_TRUE(dialog->Timing().IsPreviewDone());
    // The progress bar goes half a second after the last step.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->PreviewScene()->ProgressShown(); }));
    EXPECT_EQ(step1.count(), 1);
    EXPECT_EQ(step2.count(), 1);

    QImage const rendered = dialog->View()->grab().toImage();
    dialog->originalPressed();
    QApplication::processEvents();
    QImage const original = dialog->View()->grab().toImage();
    dialog->originalReleased();
    QApplication::processEvents();
    EXPECT_GT(MeanDifference(rendered, original), 2.0) << "the look shows in the preview";

    dialog->grab().save(OutputPath("FilterDialog.png"));
}

TEST_F(DialogTest, OkStopsThePreviewBeforeTheRunGoesOn) {
    host.current = 1;
    auto dialog = MakeDialog();
    dialog->show();
    QSignalSpy step1(dialog.get(), &FilterDialog::FilterStep1);
    dialog->OnUIParameterChanged(kWarmth, 30);
    ASSERT_TRUE(WaitUntil([&] { return step1.count() > 0; }));
    dialog->OnOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The final render may start now: no preview task is left on the pool.
    EXPECT_EQ(PreviewStageRun::TasksOnThePool(), 0);
}

TEST_F(DialogTest, TheProgramsDialogRunsThroughTheLiveFilterObject) {
    RegisterFilterDialog();
    host.current = -1;
    QTimer::singleShot(400, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* const dialog = qobject_cast<FilterDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == "OK") button->click();
            }
        }
    });
    EXPECT_EQ(scope->live->RunUserInterface(), 0);
    EXPECT_NE(host.registeredDialog, nullptr);
    GeneralFilter::RegisterFilterDialogFactory(nullptr);
}

}  // namespace
}  // namespace dialog_test
