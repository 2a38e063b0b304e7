#pragma once

#include "panels/PanelTable.h"

// The first two entries of both panels: the framework's controls, which the
// dialog makes with its own texts.
std::vector<PanelControl> FrameworkControls();

// The Black and White dialog's panel: tabs "Color", "Tone", "Focus", "Grain",
// "IR", "Age".
PanelTable const& BlackAndWhitePanel();

// The Color Film dialog's panel; with the strip tab, "Strips" comes between
// "Tone" and "Focus".
PanelTable const& ColorFilmPanel(bool stripTab);
