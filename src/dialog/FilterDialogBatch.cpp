// The queued photos: switching the photo the dialog works on, giving new
// photos a parameter set, and the idle work on their thumbnails.
#include <QSignalBlocker>

#include "dialog/FilterDialog.h"
#include "dialog/MultipleThumbnailsWidget.h"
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
            int const before = host->GetCurrentFile();
            if (host->SetCurrentImage(newId, true)) {
                pGenFilter->SetParameters(host->GetParametersMap(newId));
                Live().SetParameter("SEmo"_key, false);
                CopyCurrentParametersToControls();
                UpdateWindowTitle();
            } else {
                // The strip may have made another photo current while the
                // failed one left the queue; that one stays.
                if (host->GetCurrentFile() == before) host->SetCurrentImage(oldId, true);
                ShowCurrentPhotoOnly(newId);
            }
        }
        if (previewView) previewView->NewImage();
        if (navigator) navigator->NewImage();
        TriggerRedraw(kRedrawGeometry);
    });
}

void FilterDialog::ShowCurrentPhotoOnly(int failedId) {
    IHostAdapter* const host = Host();
    if (!batchStrip || !host) return;
    // Quietly: the host has made its photo current already.
    QSignalBlocker const quiet(batchStrip);
    if (!host->GetAllIDs().contains(failedId) && batchStrip->RowOfId(failedId) >= 0) {
        batchStrip->filesRemoved({failedId});
    }
    int const row = batchStrip->RowOfId(host->GetCurrentFile());
    if (row >= 0 && row != batchStrip->currentRow()) {
        batchStrip->SetCurrentRow(row, QItemSelectionModel::ClearAndSelect, false, false, false);
    }
}

void FilterDialog::GetParametersMapForNewImage(FilterParametersMap& set) {
    set = Live();
}
