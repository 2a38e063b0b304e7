#pragma once

#include <QList>
#include <QString>

class QTreeWidgetItem;

// Settings are ordered by the user's locale (platform::SystemLocale());
// categories by plain comparison, code unit by code unit.
bool SettingNameLess(QString const& a, QString const& b);
void SortSettingItems(QList<QTreeWidgetItem*>& items);
// Sorts the children of a category item.
void SortChildSettings(QTreeWidgetItem* category);

// A setting item showing the name, with the file path as user data and the
// wrapped description, or the name, as tool tip.
QTreeWidgetItem* MakeSettingItem(QString const& name, QString const& path,
                                 QString const& description);
