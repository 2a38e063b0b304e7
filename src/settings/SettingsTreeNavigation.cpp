/*
 * Steps to the previous or next setting across category borders, passing over the headings. Making
 * an item current changes the selection, which runs NewItemSelected and so loads the setting. With
 * the top-level items A, B, Dark (x, y) and Light (z), next goes from B to x and from y to z, and
 * previous goes from x back to B.
 */
#include "settings/SettingsTreeWidget.h"

namespace {

QTreeWidgetItem* FirstSetting(QTreeWidgetItem* top) {
    return top->childCount() > 0 ? top->child(0) : top;
}

QTreeWidgetItem* LastSetting(QTreeWidgetItem* top) {
    return top->childCount() > 0 ? top->child(top->childCount() - 1) : top;
}

}  // namespace

SettingsTreeWidget* SettingsTreeWidget::NavigatedTree() {
    // Only the factory tree passes the step on, and only while the user tree has the focus.
    if (settingsType == kFactorySettings && theUserTree && theUserTree->hasFocus()) {
        return theUserTree;
    }
    return this;
}

QTreeWidgetItem* SettingsTreeWidget::NavigationStart() const {
    // Selecting a setting in one tree clears the current item of the other, so the last selected
    // one serves as starting point there.
    return currentItem() ? currentItem() : lastSelectedItem;
}

void SettingsTreeWidget::movetoPreviousSetting() {
    SettingsTreeWidget* const tree = NavigatedTree();
    QTreeWidgetItem* const item = tree->NavigationStart();
    if (!item) return;
    QTreeWidgetItem* const heading = item->parent();
    if (heading && heading->indexOfChild(item) > 0) {
        tree->setCurrentItem(heading->child(heading->indexOfChild(item) - 1));
        return;
    }
    int const top = tree->indexOfTopLevelItem(heading ? heading : item);
    // Nothing lies before the first top-level item, so the selection stays.
    if (top > 0) tree->setCurrentItem(LastSetting(tree->topLevelItem(top - 1)));
}

void SettingsTreeWidget::movetoNextSetting() {
    SettingsTreeWidget* const tree = NavigatedTree();
    QTreeWidgetItem* const item = tree->NavigationStart();
    if (!item) return;
    QTreeWidgetItem* const heading = item->parent();
    if (heading) {
        int const index = heading->indexOfChild(item);
        if (index + 1 < heading->childCount()) {
            tree->setCurrentItem(heading->child(index + 1));
            return;
        }
        // Categories follow the settings without one: the next top-level
        // item, if any, is the next category.
        QTreeWidgetItem* const next = tree->topLevelItem(tree->indexOfTopLevelItem(heading) + 1);
        if (next && next->childCount() > 0) tree->setCurrentItem(next->child(0));
        return;
    }
    QTreeWidgetItem* const next = tree->topLevelItem(tree->indexOfTopLevelItem(item) + 1);
    if (next) tree->setCurrentItem(FirstSetting(next));
}
