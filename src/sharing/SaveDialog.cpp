/*
 * Builds the save form, fills it from the stored choices and runs a batch with the dialog itself
 * as delegate. OnSaveClicked stores the choices, sets folder and suffix, checks the target and
 * then stays inside RenderAllImagesWithDelegate until the batch ends. The delegate methods choose
 * each photo's file, ask about replacing, move the bar and pass on a cancel. While rendering is
 * set, Cancel only raises abortRequested, which CheckAbort reports, and the window closes after
 * the batch has returned. batchSources and batchTargets run in parallel: ChooseTargets fills them
 * and GenerateSaveFileFullPath reads them by the index of the photo in hand.
 */
#include "sharing/SaveDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/BaseGraphicsApplication.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "host/ErrorLogDialog.h"
#include "imaging/budget/OtherProgramsWaitedFor.h"
#include "sharing/NumberedPath.h"
#include "sharing/OutputPrompts.h"
#include "sharing/SaveChoices.h"
#include "sharing/SelectingFiles.h"
#include "sharing/ShortenFolderPath.h"

// QT_TRANSLATE_NOOP only marks a name for the translators; BuildForm translates it for display and
// keeps this untranslated text as the item's data, so comparisons work in any language.
char const* const SaveDialog::s_PhotoshopElementsString =
    QT_TRANSLATE_NOOP("SaveDialog", "Photoshop Elements");
char const* const SaveDialog::s_iPhotoString = QT_TRANSLATE_NOOP("SaveDialog", "iPhoto");
char const* const SaveDialog::s_ACDSeeString =
    QT_TRANSLATE_NOOP("SaveDialog", "ACDSee Photo Manager");
char const* const SaveDialog::s_PicasaString = QT_TRANSLATE_NOOP("SaveDialog", "Picasa");
char const* const SaveDialog::s_CustomString = QT_TRANSLATE_NOOP("SaveDialog", "Custom");

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

// Falls back to Qt's application name when no application object exists.
QString ProductName() {
    BaseGraphicsApplication const* const application = BaseGraphicsApplication::Instance();
    return application ? application->GetProductName() : QCoreApplication::applicationName();
}

// Null without a live filter, in which case OnSaveClicked does nothing.
IHostAdapter* LiveHost() {
    return pGenFilter ? pGenFilter->host : nullptr;
}

// The chooser falls back to the working folder for a folder that does not
// exist yet: it opens in the nearest one that does on the way to it instead.
QString NearestExistingFolder(QString const& folder) {
    // With only "/home/Pictures" existing, "/home/Pictures/New/Set/" goes up to
    // "/home/Pictures/New" and then to "/home/Pictures". cleanPath drops the closing slash first;
    // without that, the first step up would only remove the slash.
    QString nearest = folder;
    while (!QFileInfo(nearest).isDir()) {
        QString const up = QFileInfo(QDir::cleanPath(nearest)).path();
        // The root is its own parent, so the climb ends here and the folder is returned unchanged.
        if (up == nearest) return folder;
        nearest = up;
    }
    return nearest;
}

// The label is made without a parent; the dialog takes it over when the grid joins the outer
// layout.
QLabel* RowLabel(QString const& text, Qt::Alignment alignment) {
    auto* const label = new QLabel(text);
    label->setAlignment(alignment);
    return label;
}

}  // namespace

// The base starts with empty strings because the folder and suffix are known only when Save is
// clicked. The count comes from the parameter, which hides the member of the same name:
// selectingFiles is declared first, so the member is not yet initialised at that point. BuildForm
// must run before LoadSettings, which writes into the widgets.
SaveDialog::SaveDialog(QWidget* parent, QList<int> const& selectedIds)
    : QDialog(parent, kDialogFlags),
      RenderAndSaveToDiskDelegate(this, QString(), QString()),
      selectingFiles(new SelectingFiles(static_cast<int>(selectedIds.size()))),
      selectedIds(selectedIds) {
    BuildForm();
    LoadSettings();
}

QString SaveDialog::GetDefaultFilenameSuffix() {
    return tr("-") + ProductName();
}

void SaveDialog::BuildForm() {
    setWindowTitle(ProductName() + tr(": Save To Disk"));
    // The grid has no parent until it is added to the outer layout at the end, which hands it and
    // its widgets to the dialog.
    grid = new QGridLayout;
    grid->setVerticalSpacing(20);
    Qt::Alignment const rightTop = Qt::AlignRight | Qt::AlignTop;

    grid->addWidget(RowLabel(tr("Processing:"), rightTop), 0, 0);
    grid->addWidget(selectingFiles, 0, 1);

    presetBox = new QComboBox;
    presetBox->setObjectName(QStringLiteral("presetBox"));
    // The settings store keeps the index in this order (0 for Photoshop Elements, 3 for ACDSee, 4
    // for Custom), so inserting or moving a name changes what a saved choice means.
    for (char const* name : {s_PhotoshopElementsString, s_iPhotoString, s_PicasaString,
                             s_ACDSeeString, s_CustomString}) {
        presetBox->addItem(tr(name), QString::fromLatin1(name));
    }
    presetBox->setSizePolicy(QSizePolicy::Maximum, presetBox->sizePolicy().verticalPolicy());
    // activated fires only when the user picks an item, not on setCurrentIndex, so LoadSettings
    // has to apply the preset itself.
    connect(presetBox, &QComboBox::activated, this, &SaveDialog::OnPresetChanged);
    grid->addWidget(RowLabel(tr("Preset:"), rightTop), 1, 0);
    grid->addWidget(presetBox, 1, 1);

    sameFolderButton = new QRadioButton(tr("Same folder as original image"));
    sameFolderButton->setObjectName(QStringLiteral("sameFolderButton"));
    otherFolderButton = new QRadioButton;
    otherFolderButton->setObjectName(QStringLiteral("otherFolderButton"));
    // The group ties just these two buttons together, so that checking one clears the other.
    folderButtons = new QButtonGroup(this);
    folderButtons->setExclusive(true);
    folderButtons->addButton(sameFolderButton);
    folderButtons->addButton(otherFolderButton);
    connect(sameFolderButton, &QRadioButton::toggled, this, &SaveDialog::OnRadioButtonToggled);
    connect(otherFolderButton, &QRadioButton::toggled, this, &SaveDialog::OnRadioButtonToggled);
    browseButton = new QPushButton(tr("Other Folder"));
    browseButton->setObjectName(QStringLiteral("browseButton"));
    // Push buttons in a dialog are auto-default unless told otherwise; turning that off here and
    // on Cancel leaves the Enter key to Save.
    browseButton->setAutoDefault(false);
    connect(browseButton, &QPushButton::clicked, this, &SaveDialog::OnBrowseClicked);
    folderField = new QLineEdit;
    folderField->setObjectName(QStringLiteral("folderField"));
    // Display only: the field shows a shortened path, and the real one is in targetFolder.
    folderField->setReadOnly(true);
    folderField->setMinimumWidth(300);
    auto* const otherFolderRow = new QHBoxLayout;
    otherFolderRow->addWidget(otherFolderButton);
    otherFolderRow->addWidget(browseButton);
    otherFolderRow->addWidget(folderField);
    auto* const folderColumn = new QVBoxLayout;
    folderColumn->setSpacing(10);
    folderColumn->addWidget(sameFolderButton);
    folderColumn->addLayout(otherFolderRow);
    grid->addWidget(RowLabel(tr("Folder:"), rightTop), 2, 0);
    grid->addLayout(folderColumn, 2, 1);

    suffixField = new QLineEdit;
    suffixField->setObjectName(QStringLiteral("suffixField"));
    exampleLabel = new QLabel;
    exampleLabel->setObjectName(QStringLiteral("exampleLabel"));
    connect(suffixField, &QLineEdit::textChanged, this, &SaveDialog::OnSuffixChanged);
    auto* const suffixColumn = new QVBoxLayout;
    suffixColumn->addWidget(suffixField);
    suffixColumn->addWidget(exampleLabel);
    grid->addWidget(RowLabel(tr("Suffix:"), rightTop), 3, 0);
    grid->addLayout(suffixColumn, 3, 1);

    sizeBox = new QComboBox;
    sizeBox->setObjectName(QStringLiteral("sizeBox"));
    // The data is the length in pixels that GetOutputLength hands to the batch, with -1 for the
    // original size. The store keeps the index, so the order of these items matters as it does for
    // the presets.
    sizeBox->addItem(tr("Original"), -1);
    sizeBox->addItem(tr("Large (1600 pixels long)"), 1600);
    sizeBox->addItem(tr("Medium (640 pixels long)"), 640);
    sizeBox->addItem(tr("Small (320 pixels long)"), 320);
    sizeBox->setSizePolicy(QSizePolicy::Maximum, sizeBox->sizePolicy().verticalPolicy());
    grid->addWidget(RowLabel(tr("Size:"), Qt::AlignRight | Qt::AlignVCenter), 4, 0);
    grid->addWidget(sizeBox, 4, 1);

    cancelButton = new QPushButton(tr("Cancel"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    saveButton = new QPushButton(tr("Save"));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &SaveDialog::OnCancelClicked);
    connect(saveButton, &QPushButton::clicked, this, &SaveDialog::OnSaveClicked);
    auto* const buttonRow = new QHBoxLayout;
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();
    buttonRow->addWidget(saveButton);
    grid->addLayout(buttonRow, 5, 1);

    progressLabel = RowLabel(tr("Progress:"), Qt::AlignRight | Qt::AlignVCenter);
    progressLabel->setObjectName(QStringLiteral("progressLabel"));
    progressBar = new QProgressBar;
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    // Hidden until a batch starts; OnSaveClicked shows the row and hides it again.
    progressLabel->hide();
    progressBar->hide();
    grid->addWidget(progressLabel, 6, 0);
    grid->addWidget(progressBar, 6, 1);
    // The words are longer than the bar is wide: they wrap below it.
    waitingLabel = new QLabel;
    waitingLabel->setObjectName(QStringLiteral("waitingLabel"));
    waitingLabel->setWordWrap(true);
    waitingLabel->hide();
    grid->addWidget(waitingLabel, 7, 1);

    auto* const header = new QLabel;
    header->setPixmap(QPixmap(QStringLiteral(":/Disk-header.png")));
    header->setAlignment(Qt::AlignCenter);
    auto* const outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->addWidget(header);
    outer->addLayout(grid);
    // Keeps the window at its size hint, so it grows when the progress row appears and shrinks
    // when it goes; the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

// Fills the form from the store. The preset comes last because it may override the folder, suffix
// and size just loaded.
void SaveDialog::LoadSettings() {
    SaveChoices const choices = SaveChoices::Load(GetDefaultFilenameSuffix());
    selectingFiles->SelectedPicturesButton()->setChecked(choices.processSelection);
    selectingFiles->AllPicturesButton()->setChecked(!choices.processSelection);
    sameFolderButton->setChecked(choices.saveToOriginalFolder);
    otherFolderButton->setChecked(!choices.saveToOriginalFolder);
    // Called directly because toggled fires only on a change of state, and the field must match
    // the buttons in either case.
    OnRadioButtonToggled(sameFolderButton->isChecked());
    targetFolder = choices.saveFolder;
    ShowTargetFolder();
    suffixField->setText(choices.suffix);
    // An empty stored suffix leaves the field's text unchanged, so textChanged does not fire;
    // without this call the example would stay blank instead of reading "Photo.jpg".
    OnSuffixChanged(suffixField->text());
    // With four sizes, a stored 9 becomes 3 and a stored -2 becomes 0.
    sizeBox->setCurrentIndex(std::clamp(choices.sizeIndex, 0, sizeBox->count() - 1));
    // The stored -1 is resolved by the item's data, so it finds "Custom" wherever that stands in
    // the list.
    int preset = presetBox->findData(QString::fromLatin1(s_CustomString));
    // An index out of range (a damaged store) falls back to "Custom".
    if (choices.presetIndex >= 0 && choices.presetIndex < presetBox->count()) {
        preset = choices.presetIndex;
    }
    presetBox->setCurrentIndex(preset);
    // The suffix is kept so that the user's own one, loaded above, survives under "Custom".
    ApplyPreset(preset, true);
}

void SaveDialog::SaveSettings() {
    SaveChoices choices;
    choices.processSelection = !selectingFiles->AllPicturesButton()->isChecked();
    choices.saveToOriginalFolder = sameFolderButton->isChecked();
    // Taken from targetFolder, since the field's shortened text could not be turned back into a
    // path.
    choices.saveFolder = targetFolder;
    choices.suffix = suffixField->text();
    choices.sizeIndex = sizeBox->currentIndex();
    choices.presetIndex = presetBox->currentIndex();
    choices.Store();
}

// Photoshop Elements and iPhoto save beside the source with no suffix; Picasa and ACDSee do the
// same with the default suffix; all four use the original size. "Custom" leaves the folder and
// size alone and resets the suffix unless keepSuffix is set. The box must already stand at index,
// because EnableChoicesOfPreset reads the box's current item.
void SaveDialog::ApplyPreset(int index, bool keepSuffix) {
    QString const preset = presetBox->itemData(index).toString();
    if (preset == QLatin1String(s_PhotoshopElementsString) ||
        preset == QLatin1String(s_iPhotoString)) {
        sameFolderButton->setChecked(true);
        suffixField->setText(QString());
        sizeBox->setCurrentIndex(0);
    } else if (preset == QLatin1String(s_PicasaString) || preset == QLatin1String(s_ACDSeeString)) {
        sameFolderButton->setChecked(true);
        suffixField->setText(GetDefaultFilenameSuffix());
        sizeBox->setCurrentIndex(0);
    } else if (!keepSuffix) {
        suffixField->setText(GetDefaultFilenameSuffix());
    }
    EnableChoicesOfPreset();
}

bool SaveDialog::IsCustomPreset() const {
    return presetBox->currentData().toString() == QLatin1String(s_CustomString);
}

// Only "Custom" leaves these controls open; the other presets fix their values. OnSaveClicked also
// calls this after a batch to undo its own disabling.
void SaveDialog::EnableChoicesOfPreset() {
    bool const custom = IsCustomPreset();
    for (QWidget* const control : std::initializer_list<QWidget*>{
             sameFolderButton, otherFolderButton, browseButton, suffixField, sizeBox}) {
        control->setEnabled(custom);
    }
}

void SaveDialog::ShowTargetFolder() {
    folderField->setText(QDir::toNativeSeparators(ShortenFolderPath(targetFolder)));
}

void SaveDialog::OnPresetChanged(int p_NewIndex) {
    ApplyPreset(p_NewIndex, false);
}

// Asks the button rather than trusting the argument, since both radio buttons are connected here
// and report opposite states.
void SaveDialog::OnRadioButtonToggled(bool) {
    folderField->setEnabled(!sameFolderButton->isChecked());
}

void SaveDialog::OnBrowseClicked(bool) {
    // Browsing implies the other folder, and that choice stays even when the chooser is cancelled.
    otherFolderButton->setChecked(true);
    QString const answer = CurrentOutputPrompts().ChooseFolder(this, tr("Browse For Folder"),
                                                               NearestExistingFolder(targetFolder));
    if (answer.isEmpty()) return;
    // Restores the form targetFolder keeps: forward slashes and a "/" at the end.
    targetFolder = QDir::fromNativeSeparators(answer) + QLatin1Char('/');
    ShowTargetFolder();
}

// A suffix of "-small" shows "Photo-small.jpg".
void SaveDialog::OnSuffixChanged(QString const& p_NewText) {
    exampleLabel->setText(tr("Example: Photo%1.jpg").arg(p_NewText));
}

void SaveDialog::OnCancelClicked(bool) {
    // The batch is still running inside OnSaveClicked, so the click only leaves a request;
    // OnSaveClicked closes the dialog once the engine has returned.
    if (rendering) {
        abortRequested = true;
        return;
    }
    // Names the base class on purpose: the plain reject() is the override below, which calls this
    // method and would recurse without end.
    QDialog::reject();
}

void SaveDialog::reject() {
    OnCancelClicked(false);
}

void SaveDialog::OnSaveClicked(bool) {
    IHostAdapter* const host = LiveHost();
    if (!host || host->NumberOfFiles() == 0) return;
    // Stored before the target is checked, so the choices are kept even if the folder cannot be
    // made.
    SaveSettings();
    // An empty folder stands for the source's own folder, and PrepareTarget then has nothing to
    // create. cleanPath drops the closing slash: "/home/Out/" becomes "/home/Out".
    folder = sameFolderButton->isChecked() ? QString() : QDir::cleanPath(targetFolder);
    suffix = suffixField->text();
    QString const problem = PrepareTarget();
    if (!problem.isEmpty()) {
        ShowMessages(problem);
        return;
    }

    progressLabel->show();
    progressBar->show();
    // Freezes the choices while the batch reads them; GetOutputLength, for one, asks the size box
    // directly. Cancel stays enabled so that the batch can be stopped.
    for (QWidget* const control :
         std::initializer_list<QWidget*>{saveButton, presetBox, sameFolderButton, otherFolderButton,
                                         sizeBox, suffixField, browseButton}) {
        control->setEnabled(false);
    }
    QList<int> const ids =
        selectingFiles->AllPicturesButton()->isChecked() ? host->GetAllIDs() : selectedIds;
    // Set before the message about left-out layer pictures, so a Cancel from here on is noted for
    // the batch instead of closing the dialog.
    rendering = true;
    GoingOnWithout const leftOut = TellLeftOutLayerPictures(this, ids);
    int const result = host->RenderAllImagesWithDelegate(this, ids);
    rendering = false;

    saveButton->setEnabled(true);
    saveButton->setDefault(true);
    presetBox->setEnabled(true);
    // Not simply enabled again: under a photo-manager preset these controls must stay disabled.
    EnableChoicesOfPreset();
    progressLabel->hide();
    progressBar->hide();
    waitingLabel->hide();

    // Success is tested first, so a Cancel that came too late to stop the batch still counts as
    // saved. A result that is neither success nor a cancel leaves the dialog open for another try.
    if (result == kZkSuccess) {
        accept();
    } else if (abortRequested) {
        QDialog::reject();
    }
}

QString SaveDialog::PrepareTarget() const {
    // The suffix becomes part of each file's name; a "/" would send the file
    // into a folder of that name.
    if (suffix.contains(QLatin1Char('/'))) {
        return tr("The suffix \"%1\" holds \"/\", which no file name may hold. Please remove it "
                  "and save again.")
            .arg(suffix);
    }
    if (folder.isEmpty()) return QString();
    std::error_code error;
    // Makes missing parent folders too and reports no error for a folder that already exists. The
    // error_code form returns the failure instead of throwing, so it can be shown as a message.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    if (!error) return QString();
    return tr("Unable to create the folder '%1': %2")
        .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(error.message()));
}

bool SaveDialog::CheckAbort() {
    return abortRequested;
}

// Each photo owns 100 steps of the bar: at imageIndex 2, a fraction of 0.25 gives 2 * 100 + 25 =
// 225. Clamping keeps a stray fraction from running into another photo's share.
void SaveDialog::UpdateProgress(double fraction) {
    double const clamped = std::clamp(fraction, 0.0, 1.0);
    progressBar->setValue(imageIndex * 100 + static_cast<int>(std::lround(clamped * 100.0)));
    // Told too while the render waits for another program's memory.
    std::optional<QString> const waiting = OtherProgramsWaitedForText();
    waitingLabel->setText(waiting.value_or(QString()));
    waitingLabel->setVisible(waiting.has_value());
}

// Chooses the files before asking, so the question names the paths that will really be written.
// Returns false when the base class declines or the user answers no; after a refusal by the base,
// the question is not asked.
bool SaveDialog::BeginRenderingAllImages(QStringList const& paths) {
    bool proceed = RenderAndSaveToDiskDelegate::BeginRenderingAllImages(paths);
    ChooseTargets(paths);
    // The photo-manager presets replace their targets without asking: that is
    // what the user chose them for.
    if (proceed && IsCustomPreset()) {
        QStringList shown;
        for (QString const& target : std::as_const(batchTargets)) {
            if (QFileInfo::exists(target))
                shown.append(QDir::toNativeSeparators(ShortenFolderPath(target)));
        }
        if (!shown.isEmpty()) {
            proceed = CurrentOutputPrompts().AskWarningYesNo(
                this, tr("File Overwrite Warning"),
                tr("These existing files will be overwritten:\n\n%1\n\nDo you want to continue?")
                    .arg(shown.join(tr("\n"))));
        }
    }
    // Three photos give a range of 0 to 300, the scale UpdateProgress and WillRenderImage count
    // in.
    progressBar->setRange(0, 100 * imageCount);
    progressBar->setValue(0);
    return proceed;
}

// Walks the sources in batch order, so the first photo to claim a name keeps it. With "/a/x.jpg"
// and "/b/x.jpg" both bound for one folder, the second finds its target in taken and gets a
// numbered one.
void SaveDialog::ChooseTargets(QStringList const& sources) {
    batchSources.clear();
    batchTargets.clear();
    QSet<QString> taken;
    for (QString const& source : sources) {
        // Calls the base version by name for the plain target; the override would look into the
        // lists that are being built here.
        QString target = RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(source);
        // Photos of one name from two folders would meet in one target folder,
        // and the later would silently replace the earlier's result. A photo
        // saved over its own source still replaces it, as its preset asks.
        if (taken.contains(target) && QFileInfo(target) != QFileInfo(source)) {
            target = NumberedFreePath(target, [&taken](QString const& candidate) {
                // A numbered name must be free on disk as well as in the batch, so numbering
                // itself does not replace an existing file.
                return taken.contains(candidate) || QFileInfo::exists(candidate);
            });
        }
        taken.insert(target);
        batchSources.append(source);
        batchTargets.append(target);
    }
}

QString SaveDialog::GenerateSaveFileFullPath(QString const& source) const {
    // Matching by index as well as by path lets a source that is queued twice get its own target
    // each time. Outside a batch, or for another source, the plain name is returned.
    if (imageIndex >= 0 && imageIndex < batchSources.size() && batchSources[imageIndex] == source) {
        return batchTargets[imageIndex];
    }
    return RenderAndSaveToDiskDelegate::GenerateSaveFileFullPath(source);
}

void SaveDialog::WillRenderImage(int index, QString const& path,
                                 FilterParametersMap const& parameters) {
    RenderAndSaveToDiskDelegate::WillRenderImage(index, path, parameters);
    // Starts the photo's share of the bar: index 2 sets 200, even if the photo before it did not
    // report its full share.
    progressBar->setValue(index * 100);
}

int SaveDialog::GetOutputLength() const {
    // "Medium" gives 640, "Original" gives -1.
    return sizeBox->currentData().toInt();
}

void SaveDialog::FinishedRenderingAllImages(QString const& messages) {
    RenderAndSaveToDiskDelegate::FinishedRenderingAllImages(messages);
    // Set anew for each batch, so a later batch without messages clears an earlier failure.
    reportedFailures = !messages.isEmpty();
    if (!reportedFailures) {
        progressBar->setValue(progressBar->maximum());
        return;
    }
    // A batch that failed is not shown done under the words that say so: the
    // dialog is back as the user left it.
    progressLabel->hide();
    // Hidden here as well as in OnSaveClicked, because the report below is shown before the engine
    // returns there.
    progressBar->hide();
    waitingLabel->hide();
    ShowMessages(messages);
}

void SaveDialog::ShowMessages(QString const& messages) {
    // The dialog is the report's parent, but the unique_ptr deletes it on return, so reports do
    // not pile up as children of a dialog that stays open.
    std::unique_ptr<QDialog> const report = MakeErrorLogDialog(this, messages);
    CurrentOutputPrompts().RunDialog(*report);
}
