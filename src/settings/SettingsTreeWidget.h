#pragma once

#include <QPoint>
#include <QString>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "framework/FilterParameters.h"

// Which settings folder a tree lists.
enum SettingsType { kFactorySettings = 0, kUserSettings = 1 };

// The stored settings of one settings folder of the live filter, settings with
// a category grouped under its heading: first the settings without category,
// then the categories. Settings are ordered by the user's locale, categories
// by plain comparison. An item is a setting exactly when it has no children;
// a setting item holds its file's path as user data. Choosing a setting loads
// it into the live filter object. The user tree also saves, edits, deletes,
// exports and mails settings (its context menu) and takes settings dropped
// from either tree. GUI thread only.
class SettingsTreeWidget : public QTreeWidget {
    Q_OBJECT

public:
    explicit SettingsTreeWidget(SettingsType type);
    ~SettingsTreeWidget() override;

    // The trees that last loaded as user and factory tree; null when that
    // tree is gone.
    static SettingsTreeWidget* theUserTree;
    static SettingsTreeWidget* theFactoryTree;

    // Takes the live filter's internal name and folder (the user tree creates
    // its folder) and lists it; the result of PopulateList.
    bool LoadTree();
    // The tool tip of a description: lines of about 40 characters.
    static QString WrapDescription(QString const& description);
    void InsertTopLevelItemInOrder(QTreeWidgetItem* item);
    // Adds a setting item, and its category item when there is none yet.
    QTreeWidgetItem* AddNewItem(QString const& name, QString const& category, QString const& path,
                                QString const& description);
    // The setting's item, or null; null when both texts are empty.
    static QTreeWidgetItem* FindSettingItem(QTreeWidget const* tree, QString const& name,
                                            QString const& category);
    bool DoesSettingExist(QString const& category, QString const& name) const;
    // Selects the setting 100 ms later, loading it or not, and then clears
    // the current item when deselect is set. The latest request wins.
    void SelectSetting(QString const& category, QString const& name, bool load, bool deselect);
    // A requested selection has not happened yet.
    bool SelectionPending() const { return pendingSelections > 0; }
    // Reads the setting file into the live filter object; false, changing
    // nothing, when the file cannot be read as a setting.
    bool UseSettingsFromFile(QString const& path);
    // The setting file of a category and name in the internal filter name's
    // folder under the base folder; empty without a base folder.
    static QString PathFromCategoryAndName(QString const& category, QString const& name,
                                           QString const& baseFolder, QString const& internalName);

    // The folder listed (base folder "/" internal name); empty when there is none.
    QString const& Folder() const { return folder; }

    // Asks for a setting's name, category and description in the properties
    // dialog, each given as the starting value; false, leaving them, when the
    // user cancels.
    bool GetSettingNameAndCategory(QString& name, QString& category, QString& description);
    // Names the set in the user's locale. A new name or category replaces the
    // texts of every locale; otherwise only this locale's description changes.
    static void UpdateSettingName(FilterParametersMap& set, QString const& name,
                                  QString const& category, QString const& description);
    // Take items out of the tree, with a category left empty; they are
    // destroyed once the operation that took them has ended.
    void RemoveItem(QTreeWidgetItem* item);
    // The setting of this category (matched ignoring case, and only when one
    // category matches) and name (exact); without category, the first
    // top-level setting of the name.
    void RemoveItem(QString const& category, QString const& name);
    // Writes the factory tree's categories and settings as a list to
    // "FactorySettingsList.xml" in the current folder.
    void ExportSettingsToXML();

signals:
    // A setting was chosen and loaded from the tree.
    void AddUndoStep();
    // An item became the selected one, before a setting's file is read.
    void SettingSelected();
    // The live parameters were written as a user setting.
    void CurrentSettingSaved();

public slots:
    // Rebuilds the list from the folder; false when there is no folder.
    bool PopulateList();
    void NewItemSelected();
    void movetoNextSetting();
    void movetoPreviousSetting();
    // Saves the live parameters as a user setting under the name, category
    // and description the user gives.
    void onSaveCurrentSetting();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Where a drag comes from; null when from another program.
    virtual QObject* DragSource(QDropEvent const* event) const;

private slots:
    void SelectASetting();
    void onDeleteSetting();
    void onEmailSetting();
    void onExportSetting();
    void onEditSetting();

private:
    // The tree the comma and full-stop keys move in: this one, or the user
    // tree when this is the factory tree and the user tree has the focus.
    SettingsTreeWidget* NavigatedTree();
    // The current item, else the last one the selection handler handled.
    QTreeWidgetItem* NavigationStart() const;
    void ShowUnreadableSetting(QTreeWidgetItem const* item);
    void StartDragIfPosible();
    // The category a drop at the position aims at.
    QString DropCategory(QPoint const& position, QString const& origin,
                         QString const& draggedCategory) const;
    // Whether the drag names a setting file of the tree it came from.
    bool IsOwnSettingDrag(QDropEvent const* event, QStringList const& fields) const;
    // After a new file was written, removes the old one at another path;
    // when that fails the tree shows both again and the answer is false.
    bool RemoveReplacedFile(QString const& oldPath, QString const& newPath);
    void ShowUnwritable(bool oldSettingKept);
    void ReleaseRemovedItems();

    SettingsType settingsType;
    QString folder;
    QString internalFilterName;
    QTreeWidgetItem* contextItem = nullptr;
    QTreeWidgetItem* lastSelectedItem = nullptr;
    QPoint pressPosition;
    bool leftButtonDown = false;
    bool dragInProgress = false;
    std::vector<std::unique_ptr<QTreeWidgetItem>> removedItems;
    bool suppressLoad = false;
    QString pendingCategory;
    QString pendingName;
    bool pendingLoad = false;
    bool pendingDeselect = false;
    int pendingSelections = 0;
};
