/*
 * Handles the context menu of the user tree and the saving of the live parameters as a setting.
 * The menu runs modally, and contextItem names the item its slots act on only for that time.
 * Saving and editing follow one order: ask, write the new file, take out replaced items, add the
 * new item and select it. Items removed through the menu are deleted only after contextItem is
 * cleared.
 */
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>

#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "platform/Email.h"
#include "platform/SystemLocale.h"
#include "settings/EditSettingsDlg.h"
#include "settings/SettingFileChecks.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"
#include "settings/XMLSettingWriter.h"

namespace {

QString LocaleDescription(FilterParametersMap const& set) {
    return set.map.value("SEld"_key).toMap().value(platform::SystemLocale().name()).toString();
}

QString CategoryOf(QTreeWidgetItem const* item) {
    return item->parent() ? item->parent()->text(0) : QString();
}

// MakeSettingItem stores the path under this role.
QString PathOf(QTreeWidgetItem const* item) {
    return item->data(0, Qt::UserRole).toString();
}

}  // namespace

void SettingsTreeWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (settingsType == kFactorySettings) return;
    contextItem = itemAt(event->pos());
    if (contextItem && contextItem->childCount() == 0) {
        QMenu menu(this);
        menu.addAction(tr("Delete"), this, &SettingsTreeWidget::onDeleteSetting);
        menu.addAction(tr("Send By E-Mail"), this, &SettingsTreeWidget::onEmailSetting);
        menu.addAction(tr("Export"), this, &SettingsTreeWidget::onExportSetting);
        menu.addSeparator();
        menu.addAction(tr("Edit Name, Category, or Comment"), this,
                       &SettingsTreeWidget::onEditSetting);
        // The chosen slot runs before exec() returns, so contextItem may be cleared only after it.
        menu.exec(event->globalPos());
    }
    contextItem = nullptr;
    ReleaseRemovedItems();
}

void SettingsTreeWidget::onSaveCurrentSetting() {
    if (settingsType == kFactorySettings || !pGenFilter) return;
    FilterParametersMap set;
    pGenFilter->GetCurrentParameters(set);
    QString name = set.map.value("SEna"_key).toString();
    QString category = set.map.value("SEca"_key).toString();
    QString description = LocaleDescription(set);
    if (!GetSettingNameAndCategory(name, category, description)) return;

    QString const path = PathFromCategoryAndName(
        category, name, pGenFilter->GetUserSettingsFolderPath(), internalFilterName);
    if (!EditSettingsDlg::CanReplace(this, path, name)) return;
    // Asked before writing, as a finished write leaves a file there either way; ShowUnwritable
    // uses it to say that the old setting was kept.
    bool const replacing = QFile::exists(path);
    UpdateSettingName(set, name, category, description);
    // The new file replaces an earlier one only once it is complete.
    bool const written = XMLSettingWriter().WriteSettingsToFile(path, set);
    // Clearing the current item lets the delayed selection count as a change.
    setCurrentItem(nullptr);
    if (!written) {
        ShowUnwritable(replacing);
        return;
    }
    RemoveItem(category, name);
    ReleaseRemovedItems();
    // The live set learns its new name without reloading the controls.
    pGenFilter->blockSignals(true);
    pGenFilter->UseTheseParameters(set);
    pGenFilter->blockSignals(false);
    // Nothing is loaded, because the live set already holds these values.
    if (AddNewItem(name, category, path, description)) SelectSetting(category, name, false, false);
    emit CurrentSettingSaved();
}

// Renaming Soft to Hard writes Hard's file, takes out an item already called Hard, deletes Soft's
// file, then swaps the Soft item for a new one called Hard.
void SettingsTreeWidget::onEditSetting() {
    if (!contextItem || !pGenFilter) return;
    QString name = contextItem->text(0);
    QString category = CategoryOf(contextItem);
    QString const oldPath = PathOf(contextItem);
    FilterParametersMap set;
    // Rewriting a setting that cannot be read would keep only its name.
    if (!XMLSettingReader().ReadSettingsFromFile(oldPath, set)) {
        Prompts().Tell(this, SettingsPrompts::Icon::kCritical,
                       tr("The setting \"%1\" cannot be edited: its file is missing, damaged or "
                          "not a setting.\n\n%2")
                           .arg(name, oldPath));
        return;
    }
    QString description = LocaleDescription(set);
    if (!GetSettingNameAndCategory(name, category, description)) return;

    QString const newPath = PathFromCategoryAndName(
        category, name, pGenFilter->GetUserSettingsFolderPath(), internalFilterName);
    // An unchanged path is the setting's own file, so there is no other setting to replace.
    if (newPath != oldPath && !EditSettingsDlg::CanReplace(this, newPath, name)) return;
    UpdateSettingName(set, name, category, description);
    if (!XMLSettingWriter().WriteSettingsToFile(newPath, set)) {
        ShowUnwritable(true);
        return;
    }
    // This may already take out contextItem, for instance when only the comment was edited. It
    // then has no parent and no place in the tree, and the second RemoveItem below leaves it
    // alone.
    RemoveItem(category, name);
    // A failure has rebuilt the list and may have deleted contextItem, so nothing after it may
    // touch that item.
    if (!RemoveReplacedFile(oldPath, newPath)) return;
    RemoveItem(contextItem);
    AddNewItem(name, category, newPath, description);
    // Loads the rewritten file, unlike saving, since the live set may hold other parameters.
    SelectSetting(category, name, true, false);
}

void SettingsTreeWidget::onDeleteSetting() {
    if (!contextItem) return;
    QString const question = tr("Are you sure you want to delete '") + contextItem->text(0) +
                             tr("'? This operation cannot be undone");
    if (!Prompts().AskYesNo(this, question)) return;
    // The item stays when its file could not be deleted, so the tree keeps matching the folder.
    if (EditSettingsDlg::TryToDeleteFile(this, PathOf(contextItem))) RemoveItem(contextItem);
}

void SettingsTreeWidget::onExportSetting() {
    if (!contextItem) return;
    QSettings store;
    store.beginGroup(FILTER_DIALOG_GROUP);
    // Each filter remembers its own export folder.
    store.beginGroup(internalFilterName);
    QString folder = store.value(FOLDER_FOR_EXPORT_STR).toString();
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    QString const chosen = Prompts().ChooseFolder(this, folder);
    if (chosen.isEmpty()) return;
    // Remembered even when the copy below is declined or fails.
    store.setValue(FOLDER_FOR_EXPORT_STR, chosen);

    QString const path = PathOf(contextItem);
    // The file name is kept: /sets/Soft.f1s exported to /backup becomes /backup/Soft.f1s.
    QString const target = chosen + QLatin1Char('/') + QFileInfo(path).fileName();
    // Replacing the setting file by itself would first delete it.
    if (IsSameFile(path, target)) {
        Prompts().Tell(this, SettingsPrompts::Icon::kInformation,
                       tr("The setting file is already in this folder."));
        return;
    }
    if (QFile::exists(target)) {
        QString const question = QStringLiteral(" '") + contextItem->text(0) +
                                 QStringLiteral("' ") +
                                 tr("already exists. Would you like to replace it? This "
                                    "operation cannot be undone");
        if (!Prompts().AskYesNo(this, question)) return;
        // QFile::copy never overwrites, so an existing target has to go first.
        if (!EditSettingsDlg::TryToDeleteFile(this, target)) return;
    }
    if (QFile::copy(path, target)) {
        Prompts().Tell(this, SettingsPrompts::Icon::kInformation,
                       tr("The setting file was exported successfully."));
    } else {
        Prompts().Tell(this, SettingsPrompts::Icon::kWarning,
                       tr("The setting file could not be exported."));
    }
}

void SettingsTreeWidget::onEmailSetting() {
    if (!contextItem) return;
    QString const path = PathOf(contextItem);
    QString error;
    if (!QFileInfo(path).isFile()) {
        error = tr("Unable to make a reference to the setting file.");
    } else {
        // An empty result is taken to mean that no error occurred.
        error = platform::EmailFileAsAttachment(
            path, tr("The setting file '%1' has been attached to this message.").arg(path));
    }
    if (error.isEmpty()) return;
    Prompts().Tell(this, SettingsPrompts::Icon::kCritical,
                   tr("Error detected while emailing the setting.\n\n%1").arg(error));
}
