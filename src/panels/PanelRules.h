#pragma once

#include <QMap>
#include <QVariant>

#include "panels/PanelTable.h"

class ParameterControl;
class QWidget;

// A dialog's answer to a changed key: the table's rules enable or disable the
// dependent controls among the dialog's registered ones, reading second keys
// from the live filter object's parameters. When that leaves no widget with
// the keyboard focus, the dialog takes it, so that its shortcuts keep working.
void ApplyPanelRules(PanelTable const& table, QMap<int, ParameterControl*> const& controls,
                     QWidget* dialog, int key, QVariant const& value);
