/*
 * Walks a panel table once, front to back, and makes the dialog's tabs, group boxes, rows and
 * controls from it. The loop carries the current page, group box and open row from entry to entry,
 * so neighbouring entries share a container and an entry of another placement between them ends
 * the group or row. Controls come from MakePanelControl; the dialog places those of pages and
 * groups, while a row is laid out here and measured once it is complete.
 */
#include "panels/PanelBuilder.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollArea>
#include <cstring>

#include "dialog/FilterDialog.h"
#include "dialog/ParameterControl.h"
#include "dialog/TabWidget.h"
#include "panels/PanelControlFactory.h"

namespace {

// The column of a standard tab page: the first item of its widget's row.
QBoxLayout* PageColumn(QWidget* page) {
    // Each step down may find nothing: a page that is no scroll area, or one whose row is empty,
    // gives null.
    auto* const area = qobject_cast<QScrollArea*>(page);
    QLayout* const row = area && area->widget() ? area->widget()->layout() : nullptr;
    QLayoutItem* const first = row && row->count() > 0 ? row->itemAt(0) : nullptr;
    return first ? qobject_cast<QBoxLayout*>(first->layout()) : nullptr;
}

// A row of controls wider than the page's controls would push the page past
// the tab area, which does not scroll sideways; it stacks its controls instead.
void FitRow(QBoxLayout* row, int width) {
    // BuildPanel closes its last row without asking whether one is open.
    if (!row) return;
    // Polishing applies the style and its fonts first; a size hint taken before that could be too
    // small.
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget* const control = row->itemAt(i)->widget()) control->ensurePolished();
    }
    // With a tab area 300 wide the limit is 290: a row that wants 310 is stacked, one that wants
    // 290 stays side by side.
    if (row->sizeHint().width() > width) row->setDirection(QBoxLayout::TopToBottom);
}

// Null equals nothing, not even null, so the first entry opens a page and a null tight tab matches
// no tab.
bool Same(char const* a, char const* b) {
    return a && b && std::strcmp(a, b) == 0;
}

}  // namespace

void BuildPanel(FilterDialog& dialog, PanelTable const& table) {
    auto text = [&table](char const* source) {
        return QCoreApplication::translate(table.context, source);
    };
    char const* tab = nullptr;
    char const* group = nullptr;
    QWidget* page = nullptr;
    QGroupBox* box = nullptr;
    QBoxLayout* row = nullptr;
    bool frameworkPlaced = false;
    // The width every control standing alone on a page takes.
    int const pageWidth = dialog.GetTabAreaWidth() - 10;
    for (PanelControl const& entry : table.controls) {
        if (!Same(tab, entry.tab)) {
            tab = entry.tab;
            page = dialog.AddStandardTabPage(text(tab));
            // A group of the same name on the new page needs a box of its own.
            group = nullptr;
            if (Same(tab, table.tightTab)) PageColumn(page)->setContentsMargins(1, 1, 1, 1);
        }
        // The row is complete only now, so its width can be measured.
        if (entry.placement != Placement::Row && row) {
            FitRow(row, pageWidth);
            row = nullptr;
        }
        if (entry.placement != Placement::Group) group = nullptr;
        switch (entry.placement) {
            case Placement::Framework:
                // One call makes both framework controls.
                if (!frameworkPlaced) dialog.AddNewLayerControlsToStandardTabPage(page);
                frameworkPlaced = true;
                break;
            case Placement::Group:
                if (!Same(group, entry.group)) {
                    group = entry.group;
                    box = dialog.AddStandardGroupBoxToStandardTabPage(text(group), page);
                }
                dialog.AddParameterControlToStandardGroupBox(MakePanelControl(entry, table.context),
                                                             box);
                break;
            case Placement::Page:
                dialog.AddParameterControlToStandardTabPage(MakePanelControl(entry, table.context),
                                                            page);
                break;
            case Placement::Row: {
                // The new layout has no owner until the page's column takes it in.
                if (!row) {
                    row = new QHBoxLayout;
                    PageColumn(page)->addLayout(row);
                }
                ParameterControl* const control = MakePanelControl(entry, table.context);
                dialog.RegisterParameterControl(control);
                row->addWidget(control);
                break;
            }
        }
    }
    // A row at the end of the table has no later entry to close it.
    FitRow(row, pageWidth);
}
