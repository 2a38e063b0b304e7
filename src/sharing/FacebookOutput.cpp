#include "sharing/FacebookOutput.h"

#include "sharing/ToFacebookDialog.h"

bool RunFacebookOutput(QWidget* window, QList<int> const& selectedIds, int queuedCount) {
    if (queuedCount == 0) return false;
    ToFacebookDialog dialog(window, selectedIds);
    // Stop Authorization accepts too, and a run may end with failed uploads.
    if (dialog.exec() != QDialog::Accepted || !dialog.EveryPhotoUploaded()) return false;
    return !dialog.SelectedFileOnly() || selectedIds.size() == queuedCount;
}
