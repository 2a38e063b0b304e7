#pragma once

#include <functional>

class FilterDialog;
class QWidget;

// Registers the filter dialog with the live filter object's dialog factory,
// so that every filter run opens it. Called once at start-up, before the
// first filter run.
void RegisterFilterDialog();

// A new, not yet initialised dialog of one look, without a parent.
using FilterDialogKindMaker = std::function<FilterDialog*(QWidget* parent)>;
// The factory makes the look's own dialog for the kind; a kind without one
// gets the plain filter dialog. A maker replaces an earlier one of the kind.
void RegisterFilterDialogKind(int kind, FilterDialogKindMaker maker);
