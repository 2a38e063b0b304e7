#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "host/RenderAndSaveToDiskDelegate.h"

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class SelectingFiles;

// The modal dialog in which the user renders photos of the queue with their
// own looks and saves them as files: beside their sources or in a chosen
// folder, under a suffixed name or over the source, at their own size or
// smaller. It is the batch engine's delegate for its own batch: it asks
// before replacing files, shows the progress, stops on Cancel and shows the
// messages of the photos that failed when the batch ends.
class SaveDialog : public QDialog, public RenderAndSaveToDiskDelegate {
    Q_OBJECT

public:
    // The preset names, stored untranslated as the preset items' data.
    static char const* const s_PhotoshopElementsString;
    static char const* const s_iPhotoString;
    static char const* const s_ACDSeeString;
    static char const* const s_PicasaString;
    static char const* const s_CustomString;

    // selectedIds: the photos the selected-pictures choice renders, in order.
    SaveDialog(QWidget* parent, QList<int> const& selectedIds);

    // "-" and the product name.
    static QString GetDefaultFilenameSuffix();
    // Writes the form's choices to the settings store.
    void SaveSettings();

    // The processing-scope choice, read by the window after exec().
    SelectingFiles* selectingFiles;

    bool CheckAbort() override;
    void UpdateProgress(double fraction) override;
    bool BeginRenderingAllImages(QStringList const& paths) override;
    void WillRenderImage(int index, QString const& path,
                         FilterParametersMap const& parameters) override;
    int GetOutputLength() const override;
    void FinishedRenderingAllImages(QString const& messages) override;
    // The target the batch gave the photo in hand: a photo whose name another
    // photo of the batch has already taken is numbered rather than written
    // over it.
    QString GenerateSaveFileFullPath(QString const& source) const override;
    // Whether the last batch reported a photo it could not read, render or
    // write: such a batch must not count as having saved every photo.
    bool ReportedFailures() const { return reportedFailures; }

public slots:
    // While a batch runs, closing the window cancels the batch rather than
    // hiding a dialog that still renders.
    void reject() override;

private slots:
    void OnSaveClicked(bool);
    void OnRadioButtonToggled(bool);
    void OnBrowseClicked(bool);
    void OnCancelClicked(bool);
    void OnPresetChanged(int p_NewIndex);
    void OnSuffixChanged(QString const& p_NewText);

private:
    void BuildForm();
    void LoadSettings();
    // Sets the form for the preset at index; keepSuffix leaves the suffix
    // field alone under "Custom".
    void ApplyPreset(int index, bool keepSuffix);
    // Enables the folder, suffix and size controls as the current preset allows.
    void EnableChoicesOfPreset();
    bool IsCustomPreset() const;
    void ShowTargetFolder();
    // The closing report of the messages of a batch.
    void ShowMessages(QString const& messages);
    // Makes the chosen folder when it is missing. Why no photo can be written
    // with the chosen folder and suffix; empty when they are fine.
    QString PrepareTarget() const;
    // Gives every photo of the batch a file of its own, in batch order.
    void ChooseTargets(QStringList const& sources);

    QList<int> selectedIds;
    // Absolute, ending in "/".
    QString targetFolder;
    bool abortRequested = false;
    bool rendering = false;
    bool reportedFailures = false;
    // The sources of the running batch and the file each is written to.
    QStringList batchSources;
    QStringList batchTargets;

    QComboBox* presetBox = nullptr;
    QRadioButton* sameFolderButton = nullptr;
    QRadioButton* otherFolderButton = nullptr;
    QButtonGroup* folderButtons = nullptr;
    QPushButton* browseButton = nullptr;
    QLineEdit* folderField = nullptr;
    QLineEdit* suffixField = nullptr;
    QLabel* exampleLabel = nullptr;
    QComboBox* sizeBox = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* saveButton = nullptr;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    // Under the bar, whom the render waits for while it waits.
    QLabel* waitingLabel = nullptr;
    QGridLayout* grid = nullptr;
};
