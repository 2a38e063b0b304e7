#include "sharing/FacebookOutput.h"

#include "sharing/FacebookService.h"
#include "sharing/ServiceSetup.h"
#include "sharing/ToFacebookDialog.h"

bool RunFacebookOutput(QWidget* window, QList<int> const& selectedIds, int queuedCount) {
    if (queuedCount == 0) return false;
    // Without its application id nothing is built: no sign-in page, no
    // request, only what to fill in.
    if (ReportServiceSetup(window, FacebookService::FromSettings().SetupText())) return false;
    ToFacebookDialog dialog(window, selectedIds);
    // Stop Authorization accepts too, and a run may end with failed uploads.
    if (dialog.exec() != QDialog::Accepted || !dialog.EveryPhotoUploaded()) return false;
    return !dialog.SelectedFileOnly() || selectedIds.size() == queuedCount;
}
