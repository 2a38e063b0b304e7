#pragma once

#include <QWidget>

class QRadioButton;

// The choice at the top of the output dialogs: only the photos selected in
// the main working window's strip, or every queued photo. The widget checks
// neither button; its owner restores its stored choice right after building
// it and reads the all-pictures button to pick the photos of a batch.
class SelectingFiles : public QWidget {
    Q_OBJECT

public:
    // Built without a parent; the owning dialog's layout adopts it.
    explicit SelectingFiles(int selectedCount);

    QRadioButton* SelectedPicturesButton() const { return selectedPictures; }
    QRadioButton* AllPicturesButton() const { return allPictures; }

private:
    // Both are children of this widget, which makes them exclusive.
    QRadioButton* selectedPictures;
    QRadioButton* allPictures;
};
