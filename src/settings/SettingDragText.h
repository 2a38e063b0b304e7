#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMimeData;
class QTreeWidgetItem;

// The one kind of drag data the settings trees exchange.
inline constexpr char kSettingMimeType[] = "corvane/setting";

// A dragged setting: origin ("Factory" or "User"), category, shown name and
// the path of its file, joined by "*!*"; an empty category travels as one
// blank. Nothing is escaped, so a name holding the separator gives more
// fields.
QString SettingDragText(QTreeWidgetItem const* item, bool fromFactory);
// The fields of a drag text read back from its UTF-8 bytes, empty fields
// kept; a category of one blank comes back empty.
QStringList SettingDragFields(QByteArray const& bytes);

// The drag data of a setting item, to be owned by the drag.
QMimeData* SettingMimeData(QTreeWidgetItem const* item, bool fromFactory);
