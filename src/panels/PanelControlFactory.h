#pragma once

#include "panels/PanelTable.h"

class ParameterControl;

// A new control for a table entry, without a parent, its texts translated in
// the panel's context. The framework entries are the dialog's to make: null.
ParameterControl* MakePanelControl(PanelControl const& entry, char const* context);
