/*
 * Runs the save dialog modally and works out whether the accepted batch covered the whole queue.
 */
#include "sharing/SaveToDiskCommand.h"

#include <QRadioButton>

#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "sharing/OutputPrompts.h"
#include "sharing/SaveDialog.h"
#include "sharing/SelectingFiles.h"

bool RunSaveToDisk(QWidget* parent, QList<int> const& selectedIds) {
    IHostAdapter* const host = pGenFilter ? pGenFilter->host : nullptr;
    if (!host) return false;
    SaveDialog dialog(parent, selectedIds);
    if (CurrentOutputPrompts().RunDialog(dialog) != QDialog::Accepted) return false;
    // Having all 5 of 5 queued photos selected counts the same as checking the all-pictures
    // button.
    return dialog.selectingFiles->AllPicturesButton()->isChecked() ||
           selectedIds.size() == host->NumberOfFiles();
}
