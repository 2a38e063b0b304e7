#pragma once

#include "panels/PanelTable.h"

class FilterDialog;

// Builds the table's tabs, groups and controls in table order with the
// dialog's panel-building operations. Row entries that follow each other
// share one row of their page's column and are only registered; the table's
// tight tab gets 1-pixel margins around its column.
void BuildPanel(FilterDialog& dialog, PanelTable const& table);
