/*
 * Fills the user or factory tree from the setting files of the current filter and keeps its order
 * when single items are added. The constructor loads the tree: LoadTree works out the folder and
 * registers the tree in a static pointer, then PopulateList reads the files. At top level the
 * settings without a category come first, then the categories; navigation and insertion rely on
 * this. An item with children is a category, one without is a setting.
 */
#include "settings/SettingsTreeWidget.h"

#include <QDir>
#include <QMap>

#include "framework/GeneralFilter.h"
#include "framework/SettingFilePath.h"
#include "settings/SettingsTreeOrder.h"
#include "settings/XMLSettingReader.h"

// Null while there is no such tree; the trees reach each other through these two pointers.
SettingsTreeWidget* SettingsTreeWidget::theUserTree = nullptr;
SettingsTreeWidget* SettingsTreeWidget::theFactoryTree = nullptr;

SettingsTreeWidget::SettingsTreeWidget(SettingsType type) : settingsType(type) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Loaded before the signal is connected, so filling the tree cannot run NewItemSelected.
    LoadTree();
    connect(this, &QTreeWidget::itemSelectionChanged, this, &SettingsTreeWidget::NewItemSelected);
}

SettingsTreeWidget::~SettingsTreeWidget() {
    // The dialog that owned the trees is gone; nothing may reach them any more.
    if (theUserTree == this) theUserTree = nullptr;
    if (theFactoryTree == this) theFactoryTree = nullptr;
}

bool SettingsTreeWidget::LoadTree() {
    internalFilterName = pGenFilter ? pGenFilter->filter->GetInternalFilterName() : QString();
    QString base;
    if (pGenFilter) {
        base = settingsType == kUserSettings ? pGenFilter->GetUserSettingsFolderPath()
                                             : pGenFilter->GetFactorySettingsFolderPath();
    }
    // Without a base folder the tree has no folder, rather than one under the root.
    folder = base.isEmpty() ? QString() : base + QLatin1Char('/') + internalFilterName;
    if (settingsType == kUserSettings) {
        // Only the user folder is created; a missing factory folder leaves that tree empty.
        if (!folder.isEmpty()) QDir().mkpath(folder);
        setHeaderLabel(tr("User Settings"));
        theUserTree = this;
        // Only setting drags are taken, by the drop handler of this tree.
        setAcceptDrops(true);
    } else {
        setHeaderLabel(tr("Factory Settings"));
        theFactoryTree = this;
    }
    return PopulateList();
}

bool SettingsTreeWidget::PopulateList() {
    clear();
    // clear() has deleted the item this pointed to.
    lastSelectedItem = nullptr;
    QDir const dir(folder);
    if (folder.isEmpty() || !dir.exists()) return false;

    XMLSettingReader reader;
    QList<QTreeWidgetItem*> settings;
    QMap<QString, QTreeWidgetItem*> categories;  // plain order of their texts
    QString const absolute = dir.absolutePath();
    for (QString const& file : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name)) {
        QString const path = absolute + QLatin1Char('/') + file;
        QString name, category, description;
        // Files that do not validate for this filter are passed over without a message.
        if (!reader.ValidateSettingInFile(path, internalFilterName, name, category, description)) {
            continue;
        }
        QTreeWidgetItem* const item = MakeSettingItem(name, path, description);
        if (category.isEmpty()) {
            settings << item;
            continue;
        }
        // A reference into the map: the first setting of a category finds null here, and the new
        // heading is stored through it.
        QTreeWidgetItem*& heading = categories[category];
        if (!heading) heading = new QTreeWidgetItem(QStringList{category});
        heading->addChild(item);
    }
    SortSettingItems(settings);
    addTopLevelItems(settings);
    for (QTreeWidgetItem* const heading : std::as_const(categories)) {
        SortChildSettings(heading);
        addTopLevelItem(heading);
    }
    return true;
}

QString SettingsTreeWidget::WrapDescription(QString const& description) {
    if (description.size() <= 39) return description;
    QString wrapped;
    qsizetype lineStart = 0;
    // Breaks come after the word that passes the limit, so a line can exceed 40. Words of 9
    // letters add 10 each with their space: four make 40 and stay, the fifth makes 50 and ends the
    // line. A line break already in the text restarts the count.
    for (QString const& word : description.split(QLatin1Char(' '))) {
        wrapped += word;
        if (word.contains(QLatin1Char('\n'))) lineStart = wrapped.size();
        wrapped += QLatin1Char(' ');
        if (wrapped.size() - lineStart > 40) {
            wrapped += QLatin1Char('\n');
            lineStart = wrapped.size();
        }
    }
    return wrapped;
}

// The item must already have its children, since they tell whether it is a category. With Alpha,
// Gamma and the category Portrait, the setting Beta goes to place 1, Zeta to place 2 before
// Portrait, and a category Night also to place 2. A setting with an equal name goes after the
// existing one.
void SettingsTreeWidget::InsertTopLevelItemInOrder(QTreeWidgetItem* item) {
    bool const isCategory = item->childCount() > 0;
    int place = 0;
    for (; place < topLevelItemCount(); ++place) {
        QTreeWidgetItem const* const other = topLevelItem(place);
        bool const otherIsCategory = other->childCount() > 0;
        if (isCategory ? otherIsCategory && other->text(0) > item->text(0)
                       : otherIsCategory || SettingNameLess(item->text(0), other->text(0))) {
            break;
        }
    }
    insertTopLevelItem(place, item);
}

// Does not look for an earlier item of the same name, so callers take that out first.
QTreeWidgetItem* SettingsTreeWidget::AddNewItem(QString const& name, QString const& category,
                                                QString const& path, QString const& description) {
    QTreeWidgetItem* const item = MakeSettingItem(name, path, description);
    if (category.isEmpty()) {
        InsertTopLevelItemInOrder(item);
        return item;
    }
    QTreeWidgetItem* heading = nullptr;
    for (int i = 0; i < topLevelItemCount() && !heading; ++i) {
        QTreeWidgetItem* const top = topLevelItem(i);
        // The child count tells the category from a setting with the same text.
        if (top->text(0) == category && top->childCount() > 0) heading = top;
    }
    bool const newHeading = heading == nullptr;
    if (newHeading) heading = new QTreeWidgetItem(QStringList{category});
    // Added before the heading is placed, because InsertTopLevelItemInOrder knows a category by
    // its children.
    heading->insertChild(0, item);
    SortChildSettings(heading);
    if (newHeading) InsertTopLevelItemInOrder(heading);
    // Takes effect only for an item that is in the tree, hence last.
    heading->setExpanded(true);
    return item;
}

QTreeWidgetItem* SettingsTreeWidget::FindSettingItem(QTreeWidget const* tree, QString const& name,
                                                     QString const& category) {
    if (name.isEmpty() && category.isEmpty()) return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* const top = tree->topLevelItem(i);
        if (top->text(0) == category) {
            for (int j = 0; j < top->childCount(); ++j) {
                if (top->child(j)->text(0) == name) return top->child(j);
            }
        }
        if (category.isEmpty() && top->text(0) == name) return top;
    }
    return nullptr;
}

bool SettingsTreeWidget::DoesSettingExist(QString const& category, QString const& name) const {
    QList<QTreeWidgetItem*> const tops =
        findItems(category.isEmpty() ? name : category, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (category.isEmpty()) return !tops.isEmpty();
    if (tops.size() != 1) return false;
    for (int j = 0; j < tops.front()->childCount(); ++j) {
        if (tops.front()->child(j)->text(0) == name) return true;
    }
    return false;
}

QString SettingsTreeWidget::PathFromCategoryAndName(QString const& category, QString const& name,
                                                    QString const& baseFolder,
                                                    QString const& internalName) {
    // The leading :: picks the free function; without it the method would call itself.
    return ::PathFromCategoryAndName(category, name, baseFolder, internalName);
}
