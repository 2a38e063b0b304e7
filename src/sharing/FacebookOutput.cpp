#include "sharing/FacebookOutput.h"

#include "sharing/FacebookService.h"
#include "sharing/ServiceSetup.h"
#include "sharing/ServiceSetupBox.h"
#include "sharing/ToFacebookDialog.h"

bool RunFacebookOutput(QWidget* window, QList<int> const& selectedIds, int queuedCount) {
    if (queuedCount == 0) return false;
    // Without its application id nothing is built: no sign-in page, no
    // request, only what to fill in.
    if (ReportServiceSetup(window, FacebookService::FromSettings().SetupText())) return false;
    ToFacebookDialog dialog(window, selectedIds);
    // Only the photos the service took count, however the dialog ends: Stop
    // Authorization accepts it too, and a finished run may be closed by its
    // window.
    dialog.exec();
    if (!dialog.EveryPhotoUploaded()) return false;
    return !dialog.SelectedFileOnly() || selectedIds.size() == queuedCount;
}
