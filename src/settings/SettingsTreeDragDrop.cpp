/*
 * Moves settings between categories of the user tree and copies factory settings into it by
 * dragging. A left press records where a drag would begin, and moving far enough from there starts
 * it; the dragged text carries origin, category, name and path. While the drag hovers, only the
 * origin and category are compared. The drop itself checks the source and the file, writes the
 * setting to its new place, and only then removes the old file and updates the items.
 */
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QVariantMap>

#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "platform/SystemLocale.h"
#include "settings/EditSettingsDlg.h"
#include "settings/SettingDragText.h"
#include "settings/SettingFileChecks.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"
#include "settings/XMLSettingWriter.h"

namespace {

QString const kFactoryOrigin = QStringLiteral("Factory");
QString const kUserOrigin = QStringLiteral("User");

QStringList DraggedFields(QMimeData const* data) {
    return SettingDragFields(data->data(QLatin1String(kSettingMimeType)));
}

// A setting copied or moved into another category keeps only the texts of
// the user's locale.
void MoveToCategory(FilterParametersMap& set, QString const& category) {
    // Leaving early keeps the texts of the other locales when the category does not change.
    if (set.map.contains("SEca"_key) && set.map.value("SEca"_key).toString() == category) return;
    QString const locale = platform::SystemLocale().name();
    // Read before the map is replaced below. With en_US as locale, {en_US: "Soft", de_DE: "Weich"}
    // ends as {en_US: "Soft"}; a setting without a text for the locale ends with an empty
    // description.
    QString const description = set.map.value("SEld"_key).toMap().value(locale).toString();
    set.map.insert("SEls"_key, QVariantMap{{locale, set.map.value("SEna"_key).toString()}});
    set.map.insert("SElc"_key, QVariantMap{{locale, category}});
    set.map.insert("SEca"_key, category);
    set.map.insert("SEld"_key, QVariantMap{{locale, description}});
}

}  // namespace

void SettingsTreeWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The context menu acts on the item under the cursor; the selection stays.
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        pressPosition = event->position().toPoint();
        leftButtonDown = true;
    }
    QTreeWidget::mousePressEvent(event);
}

void SettingsTreeWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftButtonDown = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void SettingsTreeWidget::mouseMoveEvent(QMouseEvent* event) {
    // A release that never reached this widget leaves leftButtonDown set, so the event's own
    // buttons are tested too. With a drag distance of 10, a move of 6 across and 5 down gives 11
    // and starts the drag.
    if (leftButtonDown && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - pressPosition).manhattanLength() >
            QApplication::startDragDistance()) {
        StartDragIfPosible();
    }
    QTreeWidget::mouseMoveEvent(event);
}

void SettingsTreeWidget::StartDragIfPosible() {
    // exec() below runs its own event loop until the drop, so further mouse moves can come back
    // here.
    if (dragInProgress) return;
    // The item under the press, not under the cursor, which has moved since. Headings cannot be
    // dragged.
    QTreeWidgetItem const* const item = itemAt(pressPosition);
    if (!item || item->childCount() > 0) return;
    auto* const drag = new QDrag(this);
    drag->setMimeData(SettingMimeData(item, this == theFactoryTree));
    dragInProgress = true;
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    dragInProgress = false;
}

QObject* SettingsTreeWidget::DragSource(QDropEvent const* event) const {
    return event->source();
}

bool SettingsTreeWidget::IsOwnSettingDrag(QDropEvent const* event,
                                          QStringList const& fields) const {
    // Another program may offer this format too and name any file, which a
    // move would delete: only a setting file of the tree the drag left counts.
    if (fields.size() != 4) return false;
    SettingsTreeWidget const* const origin = fields[0] == kFactoryOrigin ? theFactoryTree
                                             : fields[0] == kUserOrigin  ? theUserTree
                                                                         : nullptr;
    // A null origin means that the first field names neither tree. The event's source must be that
    // very tree, which a drag from another program cannot be.
    return origin && DragSource(event) == origin && IsSettingFileIn(fields[3], origin->Folder());
}

QString SettingsTreeWidget::DropCategory(QPoint const& position, QString const& origin,
                                         QString const& draggedCategory) const {
    QTreeWidgetItem const* const item = itemAt(position);
    // Over empty space a factory setting keeps its category, while a user setting loses its own
    // and becomes a top-level item.
    if (!item) return origin == kFactoryOrigin ? draggedCategory : QString();
    if (item->childCount() > 0) return item->text(0);
    return item->parent() ? item->parent()->text(0) : QString();
}

void SettingsTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QLatin1String(kSettingMimeType)) &&
        qobject_cast<SettingsTreeWidget*>(DragSource(event))) {
        event->accept();
    } else {
        event->ignore();
    }
}

void SettingsTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (settingsType == kFactorySettings) {
        event->ignore();
        return;
    }
    QStringList const fields = DraggedFields(event->mimeData());
    if (fields.size() < 2) {
        event->ignore();
        return;
    }
    QString const category = DropCategory(event->position().toPoint(), fields[0], fields[1]);
    // Only a user setting is refused over its own category: a factory setting there still makes a
    // copy.
    if (fields[0] == kUserOrigin && category == fields[1]) {
        event->ignore();
        return;
    }
    // StartDragIfPosible offers only MoveAction, so copies of factory settings use it too;
    // dropEvent decides whether a file is removed.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void SettingsTreeWidget::dropEvent(QDropEvent* event) {
    QStringList const fields = DraggedFields(event->mimeData());
    if (settingsType == kFactorySettings || !pGenFilter || !IsOwnSettingDrag(event, fields)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    QString const& origin = fields[0];
    QString const& category = fields[1];
    QString const& name = fields[2];
    QString const& path = fields[3];

    FilterParametersMap set;
    if (!XMLSettingReader().ReadSettingsFromFile(path, set)) return;
    QString const dropCategory = DropCategory(event->position().toPoint(), origin, category);
    // A user setting dropped into its own category stays where it is.
    if (origin == kUserOrigin && dropCategory == category) return;
    QString const newPath =
        PathFromCategoryAndName(dropCategory, set.map.value("SEna"_key).toString(),
                                pGenFilter->GetUserSettingsFolderPath(), internalFilterName);
    if (!EditSettingsDlg::CanReplace(this, newPath, name)) return;
    MoveToCategory(set, dropCategory);
    // Written completely before anything is removed, so a failed write
    // leaves the setting where it was.
    if (!XMLSettingWriter().WriteSettingsToFile(newPath, set)) {
        ShowUnwritable(true);
        return;
    }
    // Takes out the item whose file was just overwritten, if there is one, so the name is not
    // listed twice.
    RemoveItem(dropCategory, name);
    if (origin == kUserOrigin) {
        // On failure the list has been rebuilt from the folder, so no item may be added by hand
        // after it.
        if (!RemoveReplacedFile(path, newPath)) {
            ReleaseRemovedItems();
            return;
        }
        RemoveItem(category, name);
    }
    QString const description =
        set.map.value("SEld"_key).toMap().value(platform::SystemLocale().name()).toString();
    AddNewItem(name, dropCategory, newPath, description);
    // Without a current item the delayed selection counts as a change, so NewItemSelected runs and
    // loads the new file.
    setCurrentItem(nullptr);
    SelectSetting(dropCategory, name, true, false);
    ReleaseRemovedItems();
}
