/*
 * Packs a settings tree item into one separated text for dragging and splits such a text into its
 * fields again.
 */
#include "settings/SettingDragText.h"

#include <QMimeData>
#include <QTreeWidgetItem>

namespace {
QString const kSeparator = QStringLiteral("*!*");
}

QString SettingDragText(QTreeWidgetItem const* item, bool fromFactory) {
    // An item without a parent has no category and gets the blank that SettingDragFields turns
    // back into an empty string.
    QString const category = item->parent() ? item->parent()->text(0) : QStringLiteral(" ");
    return QStringList{fromFactory ? QStringLiteral("Factory") : QStringLiteral("User"), category,
                       item->text(0), item->data(0, Qt::UserRole).toString()}
        .join(kSeparator);
}

QStringList SettingDragFields(QByteArray const& bytes) {
    QStringList fields = QString::fromUtf8(bytes).split(kSeparator, Qt::KeepEmptyParts);
    // Text without a separator gives a single field, so the size is checked before index 1 is
    // read.
    if (fields.size() > 1 && fields[1] == QLatin1String(" ")) fields[1].clear();
    return fields;
}

QMimeData* SettingMimeData(QTreeWidgetItem const* item, bool fromFactory) {
    auto* const data = new QMimeData;
    data->setData(QLatin1String(kSettingMimeType), SettingDragText(item, fromFactory).toUtf8());
    return data;
}
