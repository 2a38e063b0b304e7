#include "sharing/FlickrUploadCommand.h"

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "sharing/FlickrService.h"
#include "sharing/ServiceSetup.h"
#include "sharing/ServiceSetupBox.h"
#include "sharing/ToFlickrDialog.h"
#include "sharing/UploadPrompts.h"

bool RunFlickrUpload(QWidget* parent, QList<int> const& selectedIds) {
    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    if (!host || host->NumberOfFiles() == 0) return false;
    // Without its keys the service is never asked anything: the user is told
    // what to fill in before any other question.
    if (ReportServiceSetup(parent, FlickrSetupText())) return false;
    ToFlickrDialog dialog(parent, selectedIds);
    // Only the photos the service took count, however the dialog ends: it is
    // accepted also after a run whose uploads failed, and a finished run may
    // be closed by its window.
    CurrentUploadPrompts().RunDialog(dialog);
    if (!dialog.EveryPhotoUploaded()) return false;
    return !dialog.SelectedFileOnly() || selectedIds.size() == host->NumberOfFiles();
}
