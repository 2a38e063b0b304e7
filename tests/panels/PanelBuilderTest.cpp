// Builds both panels into a plain tab widget laid out as the filter dialog
// lays out its pages, and checks where every table entry ended up.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMap>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "dialog/CheckboxControl.h"
#include "dialog/IntSliderControl.h"
#include "film/FilmFilters.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "panels/FilmPanelTables.h"
#include "panels/PanelBuilder.h"
#include "panels/PanelTableWalk.h"
#include "panels/PanelsTestSupport.h"

namespace {

// Pages, groups and controls as the dialog makes them, in a tab widget.
struct StandInDialog {
    QTabWidget tabs;
    // Finds a control by any key it edits. The pointers are not owned: placed controls belong to
    // the widgets in the tabs.
    QMap<int, ParameterControl*> controls;

    // The callbacks are matched to the fields of the result by position, so their order matters.
    // They hold a pointer to this object, which must outlive their use. The last one registers a
    // control without placing it.
    PanelPlacing Placing() {
        return {
            [this](QString const& title) {
                auto* const page = new QScrollArea;
                auto* const row = new QHBoxLayout;
                auto* const column = new QVBoxLayout;
                column->setContentsMargins(0, 0, 0, 0);
                // The column goes into the row ahead of the spacing. The callbacks below add boxes
                // and controls through PageColumn, not to the row itself.
                row->addLayout(column);
                row->addSpacing(10);
                auto* const inner = new QWidget;
                inner->setLayout(row);
                // The inner widget gets its layout before it is handed over, as a scroll area
                // requires: with a layout added later it would not show.
                page->setWidget(inner);
                page->setWidgetResizable(true);
                tabs.addTab(page, title);
                return page;
            },
            [](QString const& title, QWidget* page) {
                auto* const box = new QGroupBox(title);
                box->setMinimumWidth(290);
                PageColumn(page)->addWidget(box);
                // The layout installs itself on the box. Without it, box->layout() in the next
                // callback would be null.
                new QVBoxLayout(box);
                return box;
            },
            [this](ParameterControl* control, QGroupBox* box) {
                Register(control);
                box->layout()->addWidget(control);
            },
            [this](ParameterControl* control, QWidget* page) {
                Register(control);
                PageColumn(page)->addWidget(control);
            },
            [this](QWidget* page) {
                for (PanelControl const& entry : FrameworkControls()) {
                    // The cast gives both branches the common base type, which the conditional
                    // needs. An entry that is not a checkbox is built as an integer slider.
                    ParameterControl* const control =
                        entry.kind == ControlClass::Checkbox
                            ? static_cast<ParameterControl*>(
                                  new CheckboxControl(entry.key, entry.label, entry.tooltip))
                            : new IntSliderControl(entry.key, entry.label, entry.tooltip,
                                                   int(entry.minimum), int(entry.maximum));
                    Register(control);
                    PageColumn(page)->addWidget(control);
                }
            },
            [this](ParameterControl* control) { Register(control); },
        };
    }

    void Register(ParameterControl* control) {
        // A control with several keys is entered under each; a later control with the same key
        // replaces the earlier one.
        for (int key : control->GetKeys()) controls.insert(key, control);
    }
};

// Looks through all depths of each page, and gives an empty name for a control that is in no tab.
QString TabOf(QTabWidget const& tabs, QWidget const* control) {
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.widget(i)->isAncestorOf(control)) return tabs.tabText(i);
    return {};
}

QString GroupOf(QWidget const* control) {
    // Starts at the parent and climbs, so the innermost box wins. The control must not be null.
    for (QWidget const* up = control->parentWidget(); up; up = up->parentWidget())
        if (auto const* box = qobject_cast<QGroupBox const*>(up)) return box->title();
    return {};
}

TEST(PanelBuilder, PlacesEveryEntryInItsTabAndGroup) {
    RegisterFilmFilters();
    for (int kind : {0, 1}) {
        // Declared before the dialog, so the filter stays live until the dialog and its controls
        // are gone, and ends before the next kind's begins.
        framework_test::LiveFilterScope const scope(QString(), kind);
        PanelTable const table = kind == 0 ? BlackAndWhitePanel() : ColorFilmPanel(true);
        StandInDialog dialog;
        BuildPanel(table, dialog.Placing());
        for (PanelControl const& entry : table.controls) {
            ParameterControl const* const control = dialog.controls.value(entry.key);
            panels_test::ExpectControlMatches(control, entry);
            // An entry that was not built gives a null pointer, which GroupOf would follow.
            if (!control) continue;
            EXPECT_EQ(TabOf(dialog.tabs, control), entry.tab);
            EXPECT_EQ(GroupOf(control), entry.group ? entry.group : "");
        }
        // The dye switch and colour share a row.
        if (kind == 1) {
            ParameterControl* const dye = dialog.controls.value("CFs2"_key);
            ParameterControl* const color = dialog.controls.value("CFd2"_key);
            int shared = 0;
            // The search also meets the pages' own rows. They do not hold the two controls
            // directly, so indexOf gives -1 and they add 0; only a row with the switch first and
            // the colour second adds 1.
            for (QHBoxLayout const* row : dialog.tabs.findChildren<QHBoxLayout*>())
                shared += row->indexOf(dye) == 0 && row->indexOf(color) == 1;
            EXPECT_EQ(shared, 1);
        }
    }
}

}  // namespace
