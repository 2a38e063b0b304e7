/*
 * Builds the tree items of settings and sorts them with a collator for the user's locale. Sorting
 * moves pointers only, so the items keep their data and tool tips.
 */
#include "settings/SettingsTreeOrder.h"

#include <QCollator>
#include <QTreeWidgetItem>
#include <algorithm>

#include "platform/SystemLocale.h"
#include "settings/SettingsTreeWidget.h"

bool SettingNameLess(QString const& a, QString const& b) {
    return QCollator(platform::SystemLocale()).compare(a, b) < 0;
}

void SortSettingItems(QList<QTreeWidgetItem*>& items) {
    QCollator const collator(platform::SystemLocale());
    // Stable, so items with equal names keep the order they came in.
    std::stable_sort(items.begin(), items.end(),
                     [&collator](QTreeWidgetItem const* a, QTreeWidgetItem const* b) {
                         return collator.compare(a->text(0), b->text(0)) < 0;
                     });
}

void SortChildSettings(QTreeWidgetItem* category) {
    // The category has no children until they are added back below.
    QList<QTreeWidgetItem*> children = category->takeChildren();
    SortSettingItems(children);
    category->addChildren(children);
}

QTreeWidgetItem* MakeSettingItem(QString const& name, QString const& path,
                                 QString const& description) {
    auto* const item = new QTreeWidgetItem(QStringList{name});
    // Loading, exporting and deleting read the path from this role.
    item->setData(0, Qt::UserRole, path);
    item->setToolTip(
        0, description.isEmpty() ? name : SettingsTreeWidget::WrapDescription(description));
    return item;
}
