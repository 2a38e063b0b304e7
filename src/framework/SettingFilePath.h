#pragma once

#include <QString>

// The file name of a stored setting: the name, or category "__" name, then
// ".f1s"; every character a file name cannot safely hold (\ : < > / | " * ? ')
// becomes "-1-" to "-10-", so a setting file always lies directly in its folder.
QString SettingFileName(QString const& category, QString const& name);

// folder "/" internalName "/" SettingFileName(category, name); empty when the
// folder is empty, which means there is no settings folder (never the root).
QString PathFromCategoryAndName(QString const& category, QString const& name, QString const& folder,
                                QString const& internalName);
