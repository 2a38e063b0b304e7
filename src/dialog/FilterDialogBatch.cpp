// The queued photos: switching the photo the dialog works on, giving new
// photos a parameter set, and the idle work on their thumbnails.
#include "dialog/FilterDialog.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "preview/ThumbnailWidget.h"

void FilterDialog::UpdateForNewImage(int oldId, int newId) {
    Guarded([this, oldId, newId] {
        IHostAdapter* const host = Host();
        if (host && host->GetAllIDs().contains(newId)) {
            if (preview) preview->CancelAllProcessing();
            if (host->SetCurrentImage(newId, true)) {
                pGenFilter->SetParameters(host->GetParametersMap(newId));
                Live().SetParameter("SEmo"_key, false);
                CopyCurrentParametersToControls();
                UpdateWindowTitle();
            } else {
                host->SetCurrentImage(oldId, true);
            }
        }
        if (previewView) previewView->NewImage();
        if (navigator) navigator->NewImage();
        TriggerRedraw(kRedrawGeometry);
    });
}

void FilterDialog::GetParametersMapForNewImage(FilterParametersMap& set) {
    set = Live();
}
