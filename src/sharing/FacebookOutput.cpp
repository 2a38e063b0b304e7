#include "sharing/FacebookOutput.h"

#include "sharing/ToFacebookDialog.h"

bool RunFacebookOutput(QWidget* window, QList<int> const& selectedIds, int queuedCount) {
    if (queuedCount == 0) return false;
    ToFacebookDialog dialog(window, selectedIds);
    if (dialog.exec() != QDialog::Accepted) return false;
    return !dialog.SelectedFileOnly() || selectedIds.size() == queuedCount;
}
