// When the preview renders: the two redraw steps after a change, the
// abandoning of renders on geometry changes, and the idle work.
#include "dialog/FilterDialog.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/ThumbnailWidget.h"

// Guarded wraps the whole dispatch, so the signals, the first image update and the idle work all
// run inside it. A geometry change announces the coming rerun only when redrawTiming reports that
// it counts.
void FilterDialog::TriggerRedraw(RedrawReason reason) {
    Guarded([this, reason] {
        switch (reason) {
            case kRedrawGeometry:
                if (redrawTiming.GeometryChanged()) emit rerunFilterComingSoon();
                break;
            case kRedrawParameters:
                redrawTiming.ParametersChanged();
                // Starting a running timer would begin its 10 ms again, so a steady stream of
                // changes could hold the tick off. Changes at 0, 4 and 8 ms still tick at about 10
                // ms.
                if (!redrawTimer.isActive()) redrawTimer.start(10);
                break;
            case kRedrawTick: {
                if (!firstTickDone) {
                    // Set before the update, so a tick arriving during it does not set up the
                    // first image twice.
                    firstTickDone = true;
                    if (IHostAdapter* const host = Host()) {
                        int const current = host->GetCurrentFile();
                        UpdateForNewImage(current, current);
                    }
                }
                RedrawTiming::TickResult const tick = redrawTiming.Tick();
                // The results are tested separately, so one tick can emit both steps, the first
                // before the second.
                if (tick.step1) emit FilterStep1();
                if (tick.step2) emit FilterStep2();
                if (tick.idleWork) LowPriorityProcessing();
                break;
            }
        }
    });
}

void FilterDialog::RedrawTimerTimeout() {
    TriggerRedraw(kRedrawTick);
}

void FilterDialog::UpdateView() {
    TriggerRedraw(kRedrawParameters);
}

void FilterDialog::PreviewProcessingDone() {
    redrawTiming.PreviewDone();
}

void FilterDialog::UpdatePreview() {
    if (previewView) previewView->update();
    if (preview) preview->update();
}

void FilterDialog::ForceReloadOfImages() {
    TriggerRedraw(kRedrawGeometry);
    Guarded([this] {
        if (navigator) navigator->NewImage();
    });
}
