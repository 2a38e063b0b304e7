#pragma once

class FilterDialog;
class ToneCurveControl;

// The dialog's tone curve editor, once the panel is built; null without one.
ToneCurveControl* ToneCurveEditorOf(FilterDialog const& dialog);

// Lets the editor's eyedroppers show the unprocessed photo while they pick.
void ConnectToneCurveEditor(FilterDialog& dialog);
