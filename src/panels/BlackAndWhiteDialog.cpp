/*
 * Builds the look's controls and applies its enabling rules from one panel table, wiring the curve
 * editor and fitting tab titles once the tabs exist.
 */
#include "panels/BlackAndWhiteDialog.h"

#include "panels/FilmPanelTables.h"
#include "panels/FilmPanelWiring.h"
#include "panels/FitTabTitles.h"
#include "panels/PanelBuilder.h"
#include "panels/PanelRules.h"

void BlackAndWhiteDialog::InitParameterControls() {
    BuildPanel(*this, BlackAndWhitePanel());
    ConnectToneCurveEditor(*this);
    FitTabTitles(tabArea);
}

void BlackAndWhiteDialog::UpdateUIState(int key, QVariant value) {
    ApplyPanelRules(BlackAndWhitePanel(), ControlsByKey(), this, key, value);
}
