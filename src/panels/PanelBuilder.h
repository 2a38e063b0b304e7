#pragma once

#include <QString>
#include <functional>

#include "panels/PanelTable.h"

class ParameterControl;
class QBoxLayout;
class QGroupBox;
class QWidget;

// The filter dialog's panel-building operations that a table is built with.
struct PanelPlacing {
    std::function<QWidget*(QString const& title)> addTab;
    std::function<QGroupBox*(QString const& title, QWidget* page)> addGroup;
    std::function<void(ParameterControl*, QGroupBox*)> addToGroup;
    std::function<void(ParameterControl*, QWidget* page)> addToPage;
    // The framework's "Output On New Layer" and "Overall Intensity".
    std::function<void(QWidget* page)> addFrameworkControls;
    std::function<void(ParameterControl*)> registerControl;
};

// The column of a standard tab page (a scroll area whose widget's layout
// holds the column first).
QBoxLayout* PageColumn(QWidget* page);

// Builds the table's tabs, groups and controls in table order. Row entries
// that follow each other share one row of their page's column and are only
// registered; the tab named by the table's tight tab gets 1-pixel margins.
void BuildPanel(PanelTable const& table, PanelPlacing const& placing);
