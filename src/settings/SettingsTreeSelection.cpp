/*
 * Selects a setting by name after a short delay and loads the file of whichever setting becomes
 * selected. SelectSetting stores the request, the timer runs SelectASetting, and making the item
 * current runs NewItemSelected, which loads the file unless suppressLoad is set.
 */
#include <QTimer>

#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "settings/SettingsPrompts.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"

void SettingsTreeWidget::SelectSetting(QString const& category, QString const& name, bool load,
                                       bool deselect) {
    pendingCategory = category;
    pendingName = name;
    pendingLoad = load;
    pendingDeselect = deselect;
    ++pendingSelections;
    // There is one set of pending fields, so two calls within 100 ms both end in the later
    // request. pendingSelections counts the timers still to fire.
    QTimer::singleShot(100, this, &SettingsTreeWidget::SelectASetting);
}

void SettingsTreeWidget::SelectASetting() {
    --pendingSelections;
    // Searched only now, as items may have been replaced during the delay.
    QTreeWidgetItem* const item = FindSettingItem(this, pendingName, pendingCategory);
    if (!item) {
        pendingCategory.clear();
        pendingName.clear();
        return;
    }
    // NewItemSelected runs inside setCurrentItem and resets the flag.
    suppressLoad = !pendingLoad;
    setCurrentItem(item);
    // Still set: the item already was the selected one, so the handler did
    // not run; the live set at least learns which setting it shows.
    if (suppressLoad) {
        if (pGenFilter) {
            pGenFilter->currentParameters.SetParameter("SEna"_key, pendingName);
            pGenFilter->currentParameters.SetParameter("SEca"_key, pendingCategory);
        }
        suppressLoad = false;
    }
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    if (pendingDeselect) setCurrentItem(nullptr);
}

void SettingsTreeWidget::NewItemSelected() {
    QList<QTreeWidgetItem*> const selected = selectedItems();
    // Clearing the current item also leads here, with nothing to do.
    if (selected.isEmpty()) return;
    QTreeWidgetItem* const item = selected.front();
    lastSelectedItem = item;
    emit SettingSelected();
    if (item->childCount() > 0) return;

    QString const path = item->data(0, Qt::UserRole).toString();
    if (!suppressLoad) {
        // An undo step is announced only when the parameters were taken over.
        if (UseSettingsFromFile(path)) {
            emit AddUndoStep();
        } else {
            ShowUnreadableSetting(item);
        }
    }
    suppressLoad = false;
    SettingsTreeWidget* const other = settingsType == kUserSettings ? theFactoryTree : theUserTree;
    // Leaves one selected item in both trees together; the other tree's handler then finds an
    // empty selection and returns.
    if (other && other != this) other->setCurrentItem(nullptr);
}

bool SettingsTreeWidget::UseSettingsFromFile(QString const& path) {
    if (!pGenFilter) return false;
    FilterParametersMap set;
    if (!XMLSettingReader().ReadSettingsFromFile(path, set)) return false;
    set.map.insert("SEus"_key, settingsType == kUserSettings);
    // Zero is the result taken as success.
    return pGenFilter->UseTheseParameters(set) == 0;
}

void SettingsTreeWidget::ShowUnreadableSetting(QTreeWidgetItem const* item) {
    Prompts().Tell(
        this, SettingsPrompts::Icon::kCritical,
        tr("The setting \"%1\" cannot be read: its file is missing, damaged or not a setting.\n"
           "The current parameters are unchanged.\n\n%2")
            .arg(item->text(0), item->data(0, Qt::UserRole).toString()));
}
