#pragma once

class ComboNoWheel;
class ZoomLineEdit;

// The two choosers of the filter dialog's tool bar, built apart from the
// dialog so that each can be checked on its own.
namespace ToolBarParts {

// The editable zoom chooser around the entry: its list of zoom steps, its
// validator and tooltip; choosing an entry reaches the entry's textModified().
ComboNoWheel* CreateZoomCombo(ZoomLineEdit* entry);

// The split-mode chooser: five icon-only items, index = split mode.
ComboNoWheel* CreateSplitModeCombo();

}  // namespace ToolBarParts
