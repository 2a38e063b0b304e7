/*
 * Reads and writes the save dialog's choices through QSettings, one key for each choice. Load and
 * Store enter the same group first, so what one writes the other finds; without a live filter the
 * keys sit directly in the dialog's group. Load repairs the folder and the numbers it reads, while
 * Store writes the fields as they are.
 */
#include "sharing/SaveChoices.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"

namespace {

// These strings are the stored keys: changing one makes a choice saved under the old key come back
// as its default.
QString const kProcessSelection = QStringLiteral("Process Selection");
QString const kSaveToOriginalFolder = QStringLiteral("Save To Original Folder");
QString const kSaveFolder = QStringLiteral("Save Folder");
QString const kSaveFileSuffix = QStringLiteral("Save File Suffix");
QString const kSaveSizeIndex = QStringLiteral("Save Size Index");
QString const kPreset = QStringLiteral("Preset");

// The groups are left open, since each caller's QSettings is a local that ends with the call.
void EnterGroup(QSettings& settings) {
    settings.beginGroup(FILTER_DIALOG_GROUP);
    if (pGenFilter && pGenFilter->filter) {
        settings.beginGroup(pGenFilter->filter->GetInternalFilterName());
    }
}

// Many homes have no "Desktop" folder, or name it in their own language; a
// desktop set to the home folder itself means the user has none.
QString DefaultFolder() {
    QString const desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir() &&
        QDir(desktop) != QDir(QDir::homePath())) {
        return desktop;
    }
    // Unlike the desktop, this folder is not tested for existence; SaveDialog makes a missing
    // folder before it saves there.
    QString const pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

// Absolute with forward slashes and one "/" at the end.
QString FolderText(QString const& stored) {
    // A relative path is replaced, not resolved: "Out" gives the default folder, while "/home/Out"
    // gives "/home/Out/".
    QString folder = QDir::fromNativeSeparators(stored);
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) folder = DefaultFolder();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The text "7" gives 7; the text "abc" gives the fallback.
int IntOr(QVariant const& value, int fallback) {
    bool ok = false;
    int const read = value.toInt(&ok);
    return ok ? read : fallback;
}

}  // namespace

SaveChoices SaveChoices::Load(QString const& defaultSuffix) {
    QSettings settings;
    EnterGroup(settings);
    SaveChoices choices;
    choices.processSelection = settings.value(kProcessSelection, true).toBool();
    choices.saveToOriginalFolder = settings.value(kSaveToOriginalFolder, false).toBool();
    choices.saveFolder = FolderText(settings.value(kSaveFolder, DefaultFolder()).toString());
    choices.suffix = settings.value(kSaveFileSuffix, defaultSuffix).toString();
    // Only the number's form is checked here; SaveDialog::LoadSettings checks the range of both
    // indexes.
    choices.sizeIndex = IntOr(settings.value(kSaveSizeIndex, 0), 0);
    choices.presetIndex = IntOr(settings.value(kPreset, -1), -1);
    return choices;
}

void SaveChoices::Store() const {
    QSettings settings;
    EnterGroup(settings);
    settings.setValue(kProcessSelection, processSelection);
    settings.setValue(kSaveToOriginalFolder, saveToOriginalFolder);
    settings.setValue(kSaveFolder, saveFolder);
    settings.setValue(kSaveFileSuffix, suffix);
    settings.setValue(kSaveSizeIndex, sizeIndex);
    settings.setValue(kPreset, presetIndex);
}
