/*
 * Holds the steps used when a setting is saved, edited or dropped: asking for name and category,
 * writing them into the parameter set, and taking out replaced items and files. Items leave the
 * tree in two stages. RemoveItem only detaches them into removedItems, so pointers that callers
 * still hold stay valid, and ReleaseRemovedItems deletes them at the end.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QVariantMap>
#include <algorithm>

#include "framework/ParameterKey.h"
#include "platform/SystemLocale.h"
#include "settings/EditSettingsDlg.h"
#include "settings/SettingFileChecks.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTreeWidget.h"

// The arguments fill the dialog and are overwritten only when it is accepted. With neither radio
// button checked the setting gets no category.
bool SettingsTreeWidget::GetSettingNameAndCategory(QString& name, QString& category,
                                                   QString& description) {
    QStringList categories;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // An item with children is a category; the others are settings without one.
        if (topLevelItem(i)->childCount() > 0) categories << topLevelItem(i)->text(0);
    }
    std::sort(categories.begin(), categories.end());
    EditSettingsDlg dialog(this, name, category, categories, description, true);
    if (Prompts().RunDialog(dialog) != QDialog::Accepted) return false;
    if (dialog.existingRadio->isChecked()) {
        category = dialog.categoryCombo->currentText();
    } else if (dialog.newRadio->isChecked()) {
        category = dialog.newCategoryEdit->text();
    } else {
        category.clear();
    }
    name = dialog.nameEdit->text();
    description = dialog.descriptionEdit->toPlainText().trimmed();
    return true;
}

void SettingsTreeWidget::UpdateSettingName(FilterParametersMap& set, QString const& name,
                                           QString const& category, QString const& description) {
    QString const locale = platform::SystemLocale().name();
    bool const renamed = set.map.value("SEna"_key).toString() != name ||
                         !set.map.contains("SEca"_key) ||
                         set.map.value("SEca"_key).toString() != category;
    // Name and category are unchanged, so the other locales keep their descriptions: under en_US,
    // {en_US: "Soft", de_DE: "Weich"} with the new text "Softer" becomes {en_US: "Softer", de_DE:
    // "Weich"}. A new name or category drops the texts of the other locales.
    if (!renamed) {
        QVariantMap descriptions = set.map.value("SEld"_key).toMap();
        descriptions.insert(locale, description);
        set.map.insert("SEld"_key, descriptions);
        return;
    }
    set.map.insert("SEna"_key, name);
    set.map.insert("SEca"_key, category);
    set.map.insert("SEls"_key, QVariantMap{{locale, name}});
    set.map.insert("SElc"_key, QVariantMap{{locale, category}});
    set.map.insert("SEld"_key, QVariantMap{{locale, description}});
}

void SettingsTreeWidget::RemoveItem(QTreeWidgetItem* item) {
    if (!item) return;
    QTreeWidgetItem* const heading = item->parent();
    if (heading) {
        removedItems.emplace_back(heading->takeChild(heading->indexOfChild(item)));
        // The last child takes its heading along, since a childless top-level item would count as
        // a setting.
        if (heading->childCount() == 0) RemoveItem(heading);
        return;
    }
    // An item already taken out is in no list, and stays as it is.
    int const index = indexOfTopLevelItem(item);
    if (index >= 0) removedItems.emplace_back(takeTopLevelItem(index));
}

void SettingsTreeWidget::RemoveItem(QString const& category, QString const& name) {
    if (category.isEmpty()) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            QTreeWidgetItem* const top = topLevelItem(i);
            if (top->childCount() == 0 && top->text(0) == name) {
                RemoveItem(top);
                return;
            }
        }
        return;
    }
    QList<QTreeWidgetItem*> headings = findItems(category, Qt::MatchFixedString);
    // A setting without a category can bear the same text as a category, so childless items are
    // left out before counting.
    headings.removeIf([](QTreeWidgetItem const* top) { return top->childCount() == 0; });
    if (headings.size() != 1) return;
    for (int j = 0; j < headings.front()->childCount(); ++j) {
        if (headings.front()->child(j)->text(0) == name) {
            RemoveItem(headings.front()->child(j));
            return;
        }
    }
}

void SettingsTreeWidget::ReleaseRemovedItems() {
    for (std::unique_ptr<QTreeWidgetItem> const& item : removedItems) {
        // NavigationStart would otherwise return a deleted item.
        if (lastSelectedItem == item.get()) lastSelectedItem = nullptr;
    }
    removedItems.clear();
}

bool SettingsTreeWidget::RemoveReplacedFile(QString const& oldPath, QString const& newPath) {
    // The write has already replaced this file, so deleting it would lose the new setting.
    if (IsSameFile(oldPath, newPath)) return true;
    if (EditSettingsDlg::TryToDeleteFile(this, oldPath)) return true;
    // Both files now hold the setting: show what the folder holds.
    PopulateList();
    return false;
}

void SettingsTreeWidget::ShowUnwritable(bool oldSettingKept) {
    QString text = tr("The file could not be written");
    if (oldSettingKept) text += QStringLiteral("\n\n") + tr("The setting was left as it was.");
    Prompts().Tell(this, SettingsPrompts::Icon::kCritical, text);
}
