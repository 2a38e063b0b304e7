/*
 * Drives the save command through its real dialog and compares the flag it returns with what each
 * mix of selection, scope and closing button should give. The prompts object runs a callback in
 * place of the modal loop, so each pass sets the radio buttons, clicks and hands back the result.
 */
#include <QRadioButton>

#include "SaveFixture.h"
#include "sharing/SaveToDiskCommand.h"
#include "sharing/SelectingFiles.h"

namespace save_test {
namespace {

using CommandTest = SaveTest;

// The window's Save button: true only after an accepted save that covered
// every queued photo.
TEST_F(CommandTest, TellsTheWindowWhetherEveryPhotoIsSaved) {
    QList<int> const ids = Queue(Photos(2));
    struct Case {
        QList<int> selected;
        bool allPictures;
        bool cancel;
        bool everyPhotoSaved;
    } const cases[] = {
        {{ids[0]}, false, false, false},
        {{ids[0]}, true, false, true},
        {ids, false, false, true},
        {ids, true, true, false},
    };
    // With two photos queued, saving one as the selected picture leaves the other unsaved and
    // gives false, while the same selection with all pictures chosen gives true.
    for (Case const& c : cases) {
        QList<int> shownSelection;
        prompts.runDialog = [&](QDialog& dialog) {
            auto* const save = qobject_cast<SaveDialog*>(&dialog);
            EXPECT_NE(save, nullptr);
            // The cast keeps both returns int, which the lambda's deduced return type needs.
            if (!save) return int(QDialog::Rejected);
            save->selectingFiles->AllPicturesButton()->setChecked(c.allPictures);
            save->selectingFiles->SelectedPicturesButton()->setChecked(!c.allPictures);
            Child<QRadioButton>(*save, "sameFolderButton")->setChecked(true);
            Child<QPushButton>(*save, c.cancel ? "cancelButton" : "saveButton")->click();
            return save->result();
        };
        EXPECT_EQ(RunSaveToDisk(nullptr, c.selected), c.everyPhotoSaved)
            << c.selected.size() << c.allPictures << c.cancel;
    }
}

}  // namespace
}  // namespace save_test
