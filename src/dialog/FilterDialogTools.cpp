// The preview tools, the split view and hold-to-compare.
#include <QAbstractButton>
#include <QGraphicsItem>

#include "dialog/ComboNoWheel.h"
#include "dialog/CustomButton.h"
#include "dialog/FilterDialog.h"
#include "dialog/ParameterControl.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/SplitMode.h"

namespace {

void SetChecked(QAbstractButton* button, bool checked) {
    // Null is accepted because the in-preview button exists only for filters that have such
    // controls.
    if (button) button->setChecked(checked);
}

}  // namespace

void FilterDialog::setHandDrag() {
    SetChecked(zoomButton, false);
    SetChecked(inPreviewButton, false);
    SetChecked(handButton, true);
    // The tool numbers are 0 for hand, 1 for in-preview and 2 for zoom. The number must be set
    // before the visibility call, which reads it to decide whether the in-preview controls show.
    currentTool = 0;
    ManageinPreviewControlVisibility();
    if (previewView) {
        // Drops any cursor set on the viewport before the new tool takes over.
        previewView->viewport()->unsetCursor();
        previewView->useHandDrag();
    }
}

void FilterDialog::setInPreviewTool() {
    SetChecked(inPreviewButton, true);
    SetChecked(handButton, false);
    SetChecked(zoomButton, false);
    currentTool = 1;
    ManageinPreviewControlVisibility();
    if (previewView) {
        previewView->viewport()->unsetCursor();
        previewView->useInPreviewTool();
    }
}

void FilterDialog::setZoomTool() {
    SetChecked(zoomButton, true);
    SetChecked(inPreviewButton, false);
    SetChecked(handButton, false);
    currentTool = 2;
    ManageinPreviewControlVisibility();
    if (previewView) {
        previewView->viewport()->unsetCursor();
        previewView->useZoomTool();
    }
}

void FilterDialog::ManageinPreviewControlVisibility() {
    if (!preview) return;
    for (QGraphicsItem* const item : preview->items()) {
        // The cast picks out the in-preview controls, so other items in the preview keep their
        // visibility.
        if (dynamic_cast<InPreviewParameterControl*>(item)) item->setVisible(currentTool == 1);
    }
}

void FilterDialog::HandleSplitModeChange() {
    Guarded([this] {
        int const index = splitModeCombo ? splitModeCombo->currentIndex() : 0;
        // Keeps the cast below within 0 to 4: an index of 4 stays 4, while 5, or the -1 of a combo
        // with no selection, becomes 0.
        int const mode = index >= 0 && index <= 4 ? index : 0;
        if (preview) {
            preview->setSplitMode(static_cast<SPLITMODE>(mode));
            preview->update();
        }
        // A split change takes the same route as a parameter change, so it too waits for the
        // timer's tick.
        TriggerRedraw(kRedrawParameters);
    });
}

void FilterDialog::originalPressed() {
    if (preview) preview->setShowOriginal(true);
}

void FilterDialog::originalReleased() {
    if (preview) preview->setShowOriginal(false);
}
