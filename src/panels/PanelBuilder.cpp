#include "panels/PanelBuilder.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollArea>
#include <cstring>

#include "dialog/ParameterControl.h"
#include "panels/PanelControlFactory.h"

QBoxLayout* PageColumn(QWidget* page) {
    auto* const area = qobject_cast<QScrollArea*>(page);
    QLayout* const row = area && area->widget() ? area->widget()->layout() : nullptr;
    QLayoutItem* const first = row && row->count() > 0 ? row->itemAt(0) : nullptr;
    return first ? qobject_cast<QBoxLayout*>(first->layout()) : nullptr;
}

void BuildPanel(PanelTable const& table, PanelPlacing const& placing) {
    auto text = [&table](char const* source) {
        return QCoreApplication::translate(table.context, source);
    };
    char const* tab = nullptr;
    char const* group = nullptr;
    QWidget* page = nullptr;
    QGroupBox* box = nullptr;
    QBoxLayout* row = nullptr;
    bool frameworkPlaced = false;
    for (PanelControl const& entry : table.controls) {
        if (!tab || std::strcmp(tab, entry.tab) != 0) {
            tab = entry.tab;
            page = placing.addTab(text(tab));
            group = nullptr;
            if (table.tightTab && std::strcmp(tab, table.tightTab) == 0)
                PageColumn(page)->setContentsMargins(1, 1, 1, 1);
        }
        if (entry.placement != Placement::Row) row = nullptr;
        switch (entry.placement) {
            case Placement::Framework:
                // One call makes both framework controls.
                if (!frameworkPlaced) placing.addFrameworkControls(page);
                frameworkPlaced = true;
                break;
            case Placement::Group:
                if (!group || std::strcmp(group, entry.group) != 0) {
                    group = entry.group;
                    box = placing.addGroup(text(group), page);
                }
                placing.addToGroup(MakePanelControl(entry, table.context), box);
                break;
            case Placement::Page:
                group = nullptr;
                placing.addToPage(MakePanelControl(entry, table.context), page);
                break;
            case Placement::Row: {
                group = nullptr;
                if (!row) {
                    row = new QHBoxLayout;
                    PageColumn(page)->addLayout(row);
                }
                ParameterControl* const control = MakePanelControl(entry, table.context);
                placing.registerControl(control);
                row->addWidget(control);
                break;
            }
        }
    }
}
