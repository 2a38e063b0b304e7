/*
 * Hands a changed key to the table's rules with two callbacks, one that reads other keys and one
 * that switches controls, then looks after the focus.
 */
#include "panels/PanelRules.h"

#include <QApplication>

#include "dialog/ParameterControl.h"
#include "framework/GeneralFilter.h"

void ApplyPanelRules(PanelTable const& table, QMap<int, ParameterControl*> const& controls,
                     QWidget* dialog, int key, QVariant const& value) {
    enabling::Apply(
        table.rules, key, value,
        [](int k) { return pGenFilter ? pGenFilter->currentParameters.map.value(k) : QVariant(); },
        [&controls](int controlKey, bool enabled) {
            // A rule may name a key without a registered control; it is skipped.
            if (ParameterControl* const control = controls.value(controlKey))
                control->setEnabled(enabled);
        });
    if (!QApplication::focusWidget()) dialog->setFocus(Qt::TabFocusReason);
}
